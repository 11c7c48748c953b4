# The fuzz build: every library the harnesses reach carries libFuzzer's coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer, and undefined behaviour stops the run like a crash does. -O1 keeps the runs
# fast enough while leaving the stacks readable.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "CORVALA_FUZZ needs clang (clang++-16 and libclang-rt-16-dev): -DCMAKE_CXX_COMPILER=clang++-16")
endif()
add_compile_options(-O1 -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# libstdc++ 12 offers std::expected only when concepts are announced at 202002L; clang 16 implements
# what it needs but still announces 201907L.
if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-U__cpp_concepts> $<$<COMPILE_LANGUAGE:CXX>:-D__cpp_concepts=202002L>)
endif()
