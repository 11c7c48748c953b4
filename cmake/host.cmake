# The GTK host and the executable.
file(GLOB host_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/host/*.cpp)
if(NOT host_sources)
  return()
endif()
add_library(corvala_host STATIC ${host_sources})
target_include_directories(corvala_host PUBLIC ${CMAKE_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
target_link_libraries(corvala_host PUBLIC corvala_core corvala_assets PkgConfig::GTK PkgConfig::WEBKIT Threads::Threads)
if(CORVALA_TEST_BUILD)
  target_compile_definitions(corvala_host PUBLIC CORVALA_TEST_BUILD=1)
endif()

add_executable(corvala-native ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(corvala-native PRIVATE corvala_host)
