# The embedded interface: the web build (Vite) into the build folder, then the generated asset table
# (one brotli stream per file and the script bundle's hash source), compiled into corvala_assets.

find_program(NPM npm REQUIRED)
set(web_dir ${CMAKE_SOURCE_DIR}/web)
if(NOT EXISTS ${web_dir}/node_modules)
  message(FATAL_ERROR "web/node_modules is missing: run `npm ci` in web/ first (scripts/run and scripts/test do)")
endif()

# Each build folder builds the interface into its own output, so build folders never share files.
set(web_dist ${CMAKE_BINARY_DIR}/web-dist)
set(web_stamp ${CMAKE_BINARY_DIR}/web-dist.stamp)
file(GLOB_RECURSE web_inputs CONFIGURE_DEPENDS ${web_dir}/src/* ${web_dir}/public/*)
add_custom_command(
  OUTPUT ${web_stamp}
  COMMAND ${NPM} run --silent build -- --outDir ${web_dist} --emptyOutDir --logLevel warn
  COMMAND ${CMAKE_COMMAND} -E touch ${web_stamp}
  WORKING_DIRECTORY ${web_dir}
  DEPENDS ${web_inputs} ${web_dir}/index.html ${web_dir}/package.json ${web_dir}/package-lock.json
          ${web_dir}/vite.config.ts ${web_dir}/tsconfig.json
  COMMENT "Building the web interface")

add_executable(asset_table_gen ${CMAKE_SOURCE_DIR}/tools/asset_table_gen.cpp)
target_link_libraries(asset_table_gen PRIVATE PkgConfig::BROTLI OpenSSL::Crypto)
# A build tool: it needs no sanitizers, and brotli's best quality is slow under them.
target_compile_options(asset_table_gen PRIVATE -fno-sanitize=all)
target_link_options(asset_table_gen PRIVATE -fno-sanitize=all)

set(embedded_assets_source ${CMAKE_BINARY_DIR}/generated/embedded_assets.cpp)
add_custom_command(
  OUTPUT ${embedded_assets_source}
  COMMAND asset_table_gen ${web_dist} ${embedded_assets_source}
  DEPENDS ${web_stamp} asset_table_gen
  COMMENT "Embedding the web interface")

add_library(corvala_assets STATIC ${embedded_assets_source})
target_link_libraries(corvala_assets PUBLIC corvala_app_assets)
