# Kernel calls: a jump to the address of a table, with the number of the call in t1.
    .set noreorder

    .macro call name, table, number
    .globl \name
\name:
    li $10, \table
    jr $10
    li $9, \number
    .endm

    call _bu_init,    0xa0, 0x70
    call OpenEvent,   0xb0, 0x08
    call EnableEvent, 0xb0, 0x0c
    call InitPAD,     0xb0, 0x12
    call StartPAD,    0xb0, 0x13
    call open,        0xb0, 0x32
    call read,        0xb0, 0x34
    call write,       0xb0, 0x35
    call close,       0xb0, 0x36
    call InitCARD,    0xb0, 0x4a
    call StartCARD,   0xb0, 0x4b
