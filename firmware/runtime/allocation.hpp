#pragma once
// The heap: the collect-and-retry allocation loop, release, and the byte count
// of live blocks.
#include <cstddef>

namespace up_core::up_lang {

// Bytes held by live blocks obtained through the allocation loop: the sum of
// the allocator's usable sizes, less those released.
extern long __allocated_memory__;

// The allocation loop: malloc, collecting and retrying while the heap is full.
// Never yields null; when a collection frees nothing and the heap is still
// full, writes "Out of memory\n" to USART0 and stops the main flow.
void* allocate(std::size_t size);

// Returns a block of the allocation loop to the heap and uncounts it.
void release(void* block);

} // namespace up_core::up_lang

extern "C" {
// The language run-time's own requests for memory (the exception support)
// reach the heap through the allocation loop.
void* __wrap_malloc(std::size_t size);
// Heap growth for the C library's allocator: the heap ends below the stack's
// 2 KiB at the top of RAM.
void* __wrap__sbrk(std::ptrdiff_t increment);
}
