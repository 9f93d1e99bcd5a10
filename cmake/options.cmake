# Compiler options for everything in the tree.

add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Werror)

# Guest memory is bytes that are read and written as halfwords and words too.
add_compile_options(-fno-strict-aliasing)

# Disc images pass 2 GiB and file systems hand out 64-bit inode numbers, also on 32-bit hosts.
add_compile_definitions(_FILE_OFFSET_BITS=64)

# Position-independent code costs an ARM926 two instructions for every global that it touches.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "arm")
    add_compile_options(-fno-pie)
    add_link_options(-no-pie)
endif()

set(MOLVANE_SANITIZERS "" CACHE STRING "Sanitizers to build with, as -fsanitize takes them")
if(MOLVANE_SANITIZERS)
    add_compile_options(-fsanitize=${MOLVANE_SANITIZERS} -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
    add_link_options(-fsanitize=${MOLVANE_SANITIZERS})
endif()

option(MOLVANE_FUZZERS "Build the fuzz targets; needs clang" OFF)
