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
