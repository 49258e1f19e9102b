@ Sends bytes on USART0 as fast as it can, forever.
#include "vectors.inc"

    .thumb_func
    .global _start
_start:
    ldr  r0, =0x40008000      @ THR
    movs r1, #'u'
send:
    str  r1, [r0]
    b    send
    .ltorg
