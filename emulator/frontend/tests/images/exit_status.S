@ Exits through semihosting with the status in the word at 0x1000 (placed
@ there with --load; erased flash gives 0xffffffff).
#include "vectors.inc"

    .thumb_func
    .global _start
_start:
    ldr  r1, =0x10000000      @ the SYS_EXIT_EXTENDED block, in RAM
    ldr  r0, =0x20026         @ ADP_Stopped_ApplicationExit
    str  r0, [r1]
    ldr  r0, =0x1000
    ldr  r0, [r0]
    str  r0, [r1, #4]
    movs r0, #0x20            @ SYS_EXIT_EXTENDED
    bkpt 0xab
    b    _start
    .ltorg
