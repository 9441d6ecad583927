# Sanitizer builds are Debug (-O0): ASan at -O2 multiplies the compile time
# of the binding files.
if(ZUDIRO_SANITIZE_ADDRESS AND ZUDIRO_SANITIZE_THREAD)
  message(FATAL_ERROR "ZUDIRO_SANITIZE_ADDRESS and ZUDIRO_SANITIZE_THREAD are exclusive")
endif()
if(ZUDIRO_SANITIZE_ADDRESS)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(ZUDIRO_SANITIZE_THREAD)
  set(CMAKE_BUILD_TYPE Debug CACHE STRING "Build type" FORCE)
  # -Wno-tsan: asio's handler blocks use std::atomic_thread_fence, which the
  # sanitizer does not model; GCC warns in every file that includes asio, and
  # the warnings-as-errors build would stop there. Races stay reported.
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -Wno-tsan)
  add_link_options(-fsanitize=thread)
endif()

# The interpreter is not instrumented: importing a sanitizer tree's module
# (the stub generation at build time) needs the runtime preloaded first, and
# libstdc++ with it or the first C++ throw aborts (as scripts/test does).
set(ZUDIRO_PYTHON_ENV)
if(ZUDIRO_SANITIZE_ADDRESS OR ZUDIRO_SANITIZE_THREAD)
  if(ZUDIRO_SANITIZE_ADDRESS)
    set(_zudiro_runtime libasan.so)
    list(APPEND ZUDIRO_PYTHON_ENV ASAN_OPTIONS=detect_leaks=0)
  else()
    set(_zudiro_runtime libtsan.so)
  endif()
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${_zudiro_runtime}
    OUTPUT_VARIABLE _zudiro_rt OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++.so
    OUTPUT_VARIABLE _zudiro_stdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND ZUDIRO_PYTHON_ENV "LD_PRELOAD=${_zudiro_rt} ${_zudiro_stdcxx}")
endif()
