add_library(keel_warnings INTERFACE)
target_compile_options(keel_warnings INTERFACE -Wall -Wextra -Wpedantic)
# GCC 12 reports -Wrestrict for plain std::string concatenation at -O3 (a known
# false positive of its inliner); the warning finds nothing real in our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(keel_warnings INTERFACE -Wno-restrict)
endif()
if(KEEL_WERROR)
  target_compile_options(keel_warnings INTERFACE -Werror)
endif()

# gcc's -fsanitize=undefined leaves out float-cast-overflow (a float or double
# converted to a type that cannot hold its value), so both compilers name it.
if(KEEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
