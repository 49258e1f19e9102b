@ Prints "hello\n" through semihosting, then exits with status 7.
#include "vectors.inc"

    .thumb_func
    .global _start
_start:
    movs r0, #0x04            @ SYS_WRITE0
    ldr  r1, =message
    bkpt 0xab
    movs r0, #0x20            @ SYS_EXIT_EXTENDED
    ldr  r1, =exit_block
    bkpt 0xab
    b    _start
    .ltorg
    .align 2
exit_block:
    .word 0x20026             @ ADP_Stopped_ApplicationExit
    .word 7
message:
    .asciz "hello\n"
