@ Loads from an address nothing answers at, inside the function `crash`.
#include "vectors.inc"

    .thumb_func
    .global _start
_start:
    bl   crash
    b    _start

    .thumb_func
    .type crash, %function
crash:
    ldr  r0, =0x50000000
    ldr  r1, [r0]
    bx   lr
    .size crash, . - crash
    .ltorg
