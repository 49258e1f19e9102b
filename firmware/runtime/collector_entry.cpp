// The collector's entry on the device: the register block at the low end of
// the scan range, the range up to the top of the stack, the heap arena.
#include <cstdint>

#include "runtime/collector.hpp"
#include "runtime/object.hpp"

// From the linker script: the top of the stack, the ends of the heap.
extern "C" char _vStackTop[];
extern "C" char _pvHeapStart[];
extern "C" char _pvHeapLimit[];

namespace up_core::up_lang {

// Called by __gc__ with the address of the register block. Its frame lies
// below the block, so nothing the collection itself keeps on the stack lies in
// the scan range [scanStart, _vStackTop).
extern "C" __attribute__((used)) void __collect_above__(const uint32_t* scanStart) {
    collect(scanStart, reinterpret_cast<const uint32_t*>(_vStackTop),
            reinterpret_cast<uintptr_t>(_pvHeapStart), reinterpret_cast<uintptr_t>(_pvHeapLimit));
}

// Stores the thirteen general registers r0-r12 into a block at the low end of
// its own frame, right below the return address, so that the scan range starts
// with them and covers the frames of all callers: references a caller holds
// only in a register are seen. r8-r12 pass through r0-r4 once r0-r7 are
// stored; r4 is restored on the way out.
__attribute__((naked)) void uc_Object::__gc__() {
    __asm__ volatile("push {r0-r7, lr}\n\t"
                     "mov r0, r8\n\t"
                     "mov r1, r9\n\t"
                     "mov r2, r10\n\t"
                     "mov r3, r11\n\t"
                     "mov r4, r12\n\t"
                     "push {r0-r4}\n\t"
                     "mov r0, sp\n\t"
                     "bl __collect_above__\n\t"
                     "add sp, #36\n\t"
                     "pop {r4-r7, pc}");
}

} // namespace up_core::up_lang
