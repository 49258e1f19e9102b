@ Drives the LCD bus as the firmware does: masks and directions, RES, WR and
@ RD high, GRAM address (0, 0), then full-screen frames of the colour 0x8410
@ for ever, each one selected with index 0x22 and streamed with WR pulses.
#include "vectors.inc"

    .thumb_func
    .global _start
_start:
    ldr  r0, =0xa0002080
    ldr  r1, =0xfff80007
    str  r1, [r0, #8]         @ MASK2: the bus pins only
    ldr  r0, =0xa0002000
    movs r1, #4
    str  r1, [r0]             @ DIR0: CD
    ldr  r1, =0x01001001
    str  r1, [r0, #4]         @ DIR1: RES, WR, RD
    ldr  r1, =0x0007fffc
    str  r1, [r0, #8]         @ DIR2: PIO2_2..PIO2_18
    ldr  r4, =0xa0002200      @ SET0; SET1 at +4
    ldr  r5, =0xa0002280      @ CLR0; CLR1 at +4
    ldr  r6, =0xa0002188      @ MPIN2
    ldr  r1, =0x01001001
    str  r1, [r4, #4]         @ RES, WR, RD high
    movs r2, #1
    lsls r2, r2, #12          @ WR
    movs r3, #4               @ CD
    movs r0, #0x21
    bl   write_index
    movs r0, #0
    bl   write_data
    movs r0, #0x20
    bl   write_index
    movs r0, #0
    bl   write_data
frame:
    movs r0, #0x22
    bl   write_index
    str  r3, [r4]             @ CD high: pixels
    ldr  r0, =0x8410 << 3
    str  r0, [r6]
    ldr  r7, =220 * 176
pixel:
    str  r2, [r5, #4]         @ WR low
    str  r2, [r4, #4]         @ WR high
    subs r7, #1
    bne  pixel
    b    frame

    .thumb_func
write_index:
    str  r3, [r5]             @ CD low
    b    bus_word
    .thumb_func
write_data:
    str  r3, [r4]             @ CD high
bus_word:
    lsls r0, r0, #3
    str  r0, [r6]
    str  r2, [r5, #4]
    nop
    str  r2, [r4, #4]
    bx   lr
    .ltorg
