#pragma once
// Routines that run from RAM on the target, where the start-up copies them with
// the initialised data, so that their fetches pay no flash wait states; on the
// host, where the same code is tested, they stay where the compiler puts them.
//
// A routine called from code in flash is declared RAM_CALLED: RAM lies beyond
// a BL's reach, and a call through a register costs less than the linker's
// veneer.
//
// A file with such routines first declares its section with the flags of both
// writable data and code (RAM_CODE_SECTION), so that the output section stays
// writable data and the compiler's own directive for it changes nothing.
#if defined(__arm__)
#define RAM_CODE_SECTION(name) asm(".section .data." name ", \"awx\", %progbits\n\t.previous")
#define RAM_CODE(name) [[gnu::section(".data." name), gnu::noinline]]
#define RAM_CALLED [[gnu::long_call]]
#else
#define RAM_CODE_SECTION(name) static_assert(true)
#define RAM_CODE(name) [[gnu::noinline]]
#define RAM_CALLED
#endif
