@ Counts its boots at 0x10000000 (RAM survives a chip reset), sends 'B' on
@ USART0 at every boot, and asks for a system reset through AIRCR until it
@ has booted three times.
#include "vectors.inc"

    .thumb_func
    .global _start
_start:
    ldr  r0, =0x10000000
    ldr  r1, [r0]
    adds r1, #1
    str  r1, [r0]
    ldr  r2, =0x40008000      @ USART0
    movs r3, #3
    str  r3, [r2, #0x0c]      @ LCR: 8 data bits, no parity, 1 stop bit
    movs r3, #'B'
    str  r3, [r2]             @ THR
    cmp  r1, #3
    bhs  idle
    ldr  r2, =0xe000ed0c
    ldr  r3, =0x05fa0004
    str  r3, [r2]             @ AIRCR: SYSRESETREQ
idle:
    b    idle
    .ltorg
