# Warning and sanitizer settings shared by every target of the project.
add_library(vtdic_build_options INTERFACE)
target_compile_options(vtdic_build_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
if(VTDIC_SANITIZE)
  target_compile_options(vtdic_build_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(vtdic_build_options INTERFACE -fsanitize=address,undefined)
endif()
if(VTDIC_FUZZ)
  # Coverage instrumentation for everything the harnesses reach; the harnesses add the driver.
  target_compile_options(vtdic_build_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  target_link_options(vtdic_build_options INTERFACE -fsanitize=address,undefined)
endif()
