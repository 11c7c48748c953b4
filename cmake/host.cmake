# The GTK host and the executable.
file(GLOB host_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/host/*.cpp)
add_library(corvala_host STATIC ${host_sources})
target_include_directories(corvala_host PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(corvala_host PUBLIC corvala_core PkgConfig::GTK PkgConfig::WEBKIT Threads::Threads)

# run_app (in corvala_app_startup) assembles the host and the embedded assets, so both follow it on the link line.
add_executable(corvala-native ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(corvala-native PRIVATE corvala_app_startup corvala_host corvala_assets)

include(GNUInstallDirs)
install(TARGETS corvala-native RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${CMAKE_SOURCE_DIR}/icons/com.kavrin.corvala.stagetest.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The bridge reads the core's large answers with page script kept beside the interface, whose tests
# run it; the host embeds its text as a plain script (the module's `export` dropped).
set(answer_decoder ${CMAKE_SOURCE_DIR}/web/src/native/native_answer_decoder.js)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${answer_decoder})
file(READ ${answer_decoder} answer_decoder_source)
string(REGEX REPLACE "(^|\n)export " "\\1" answer_decoder_source "${answer_decoder_source}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/native_answer_decoder.h @ONLY CONTENT
     "// Generated from web/src/native/native_answer_decoder.js at configure time.\n#pragma once\n\nnamespace corvala::host {\ninline constexpr const char* native_answer_decoder_script = R\"JS(@answer_decoder_source@)JS\";\n}\n")
