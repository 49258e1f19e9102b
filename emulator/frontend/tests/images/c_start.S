@ Starts a test image written in C at its run(): the stack below the top 32
@ bytes of RAM, which the boot ROM's IAP code uses as its work area.
#include "vectors.inc"

    .thumb_func
    .global _start
_start:
    ldr  r0, =0x10007fe0
    mov  sp, r0
    bl   run
    b    .
    .ltorg
