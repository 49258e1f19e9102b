@ Wires pin interrupt 0 to PIO0_1 (Flash) and 1 to PIO0_0 (Reset) on rising
@ edges, frees PIO0_0 from its RESET function, and sleeps. The handlers
@ count their calls at 0x10000000 (channel 0) and 0x10000004 (channel 1).
#define PIN_INT0 pin0_handler
#define PIN_INT1 pin1_handler
#include "vectors.inc"

    .thumb_func
    .global _start
_start:
    ldr  r0, =0x40048178      @ PINTSEL0 = 1: PIO0_1
    movs r1, #1
    str  r1, [r0]
    movs r1, #0               @ PINTSEL1 = 0: PIO0_0
    str  r1, [r0, #4]
    ldr  r0, =0xa0004000
    movs r1, #0xff
    str  r1, [r0, #0x1c]      @ RISE: forget edges seen before the selection
    str  r1, [r0, #0x20]      @ FALL
    movs r1, #3
    str  r1, [r0, #0x04]      @ IENR: rising edges on channels 0 and 1
    ldr  r0, =0x40044000
    movs r1, #0x81
    str  r1, [r0]             @ IOCON PIO0_0: GPIO, no pull
    ldr  r0, =0xe000e100
    movs r1, #3
    str  r1, [r0]             @ NVIC ISER: interrupts 0 and 1
    cpsie i
idle:
    wfi
    b    idle

    .thumb_func
pin0_handler:
    ldr  r0, =0x10000000
    ldr  r1, [r0]
    adds r1, #1
    str  r1, [r0]
    ldr  r0, =0xa0004024
    movs r1, #1
    str  r1, [r0]             @ IST: clear channel 0
    bx   lr

    .thumb_func
pin1_handler:
    ldr  r0, =0x10000004
    ldr  r1, [r0]
    adds r1, #1
    str  r1, [r0]
    ldr  r0, =0xa0004024
    movs r1, #2
    str  r1, [r0]             @ IST: clear channel 1
    bx   lr
    .ltorg
