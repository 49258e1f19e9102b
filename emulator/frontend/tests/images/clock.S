@ Switches the core clock from the 12 MHz RC oscillator to the system PLL fed
@ by the 12 MHz crystal, 4 x 12 = 48 MHz, as the firmware's start-up does,
@ then sleeps.
#include "vectors.inc"

    .thumb_func
    .global _start
_start:
    ldr  r2, =0x40048238      @ PDRUNCFG: power up the system oscillator
    ldr  r1, [r2]
    movs r3, #0x20
    bics r1, r3
    str  r1, [r2]
    ldr  r2, =0x40048040      @ SYSPLLCLKSEL = 1: the crystal
    movs r1, #1
    str  r1, [r2]
    ldr  r2, =0x40048044      @ SYSPLLCLKUEN: 1, 0, 1
    bl   toggle
    ldr  r2, =0x40048008      @ SYSPLLCTRL: M = 4, P = 2
    movs r1, #0x23
    str  r1, [r2]
    ldr  r2, =0x40048238      @ PDRUNCFG: power up the PLL
    ldr  r1, [r2]
    movs r3, #0x80
    bics r1, r3
    str  r1, [r2]
    ldr  r2, =0x4004800c      @ SYSPLLSTAT: wait for lock
lock:
    ldr  r1, [r2]
    lsls r1, r1, #31
    beq  lock
    ldr  r2, =0x40048070      @ MAINCLKSEL = 3: the PLL
    movs r1, #3
    str  r1, [r2]
    ldr  r2, =0x40048074      @ MAINCLKUEN: 1, 0, 1
    bl   toggle
    ldr  r2, =0x40048078      @ SYSAHBCLKDIV = 1
    movs r1, #1
    str  r1, [r2]
idle:
    wfi
    b    idle

    .thumb_func
toggle:
    movs r1, #1
    str  r1, [r2]
    movs r1, #0
    str  r1, [r2]
    movs r1, #1
    str  r1, [r2]
    bx   lr
    .ltorg
