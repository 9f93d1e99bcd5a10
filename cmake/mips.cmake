# Guest programs: freestanding C for the R3000A. Debian's libgcc is for a later MIPS and stays out.
find_program(MIPS_CC mipsel-linux-gnu-gcc REQUIRED)
find_program(MIPS_OBJCOPY mipsel-linux-gnu-objcopy REQUIRED)

# Builds OUTPUT as a PS-X EXE file that is loaded at 0x80010000 and begins at the function `start`.
# Headers among the sources are only depended on.
function(add_guest_program output)
    list(TRANSFORM ARGN PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE inputs)
    set(sources ${inputs})
    list(FILTER sources EXCLUDE REGEX "\\.h$")
    set(layout ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/guest_program.ld)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${MIPS_CC} -O2 -march=mips1 -mfp32 -msoft-float -mno-abicalls -fno-pic -G0
                -mno-check-zero-division -ffreestanding -fno-tree-loop-distribute-patterns
                -nostdlib -static -no-pie -Wall -Wextra -Werror -Wl,--build-id=none
                -Wl,--no-warn-rwx-segments -T ${layout} ${sources} -o ${output}.elf
        COMMAND ${MIPS_OBJCOPY} -O binary ${output}.elf ${output}
        DEPENDS ${inputs} ${layout}
        VERBATIM)
endfunction()
