@ Calls the ROM's unsigned divide-with-remainder routine, found through the
@ ROM API table, for every (numerator, denominator) pair the test has put at
@ 0x10001000 (their count at 0x10000ffc), and stores (quotient, remainder)
@ pairs from 0x10002000. Sets 0x10000ff8 to 1 when done.
#include "vectors.inc"

    .thumb_func
    .global _start
_start:
    ldr  r5, =0x10001000
    ldr  r6, =0x10002000
    ldr  r7, =0x10000ffc
    ldr  r7, [r7]
next:
    ldr  r0, [r5]
    ldr  r1, [r5, #4]
    ldr  r4, =0x1fff1ff8      @ the ROM API table's address
    ldr  r4, [r4]
    ldr  r4, [r4, #0x10]      @ the division table
    ldr  r4, [r4, #0x0c]      @ unsigned divide with remainder
    blx  r4
    str  r0, [r6]
    str  r1, [r6, #4]
    adds r5, #8
    adds r6, #8
    subs r7, #1
    bne  next
    ldr  r0, =0x10000ff8
    movs r1, #1
    str  r1, [r0]
done:
    b    done
    .ltorg
