/* A PS-X EXE file: one sector of header, then the program, padded to whole sectors. */
ENTRY(start)

SECTIONS {
    . = 0x80010000 - 2048;
    .header : {
        LONG(0x582d5350) LONG(0x45584520) /* "PS-X EXE" */
        . = 16;
        LONG(start) LONG(0) LONG(ADDR(.program)) LONG(SIZEOF(.program))
        . = 2048;
    }
    /* Zeroed data is part of the file, so the program needs no start-up code. */
    .program : {
        *(.text*) *(.rodata*) *(.data*) *(.bss*) *(COMMON)
        . = ALIGN(2048);
    }
    /DISCARD/ : { *(*) }
}
