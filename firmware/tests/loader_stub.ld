/* The test loader: vector tables and code at 0x3E000, below every header
   place; each header in a section of its own, to be cut out as a binary and
   placed wherever a test wants it. Nothing of it lives in RAM but its stack. */
MEMORY
{
  LOADER (rx) : ORIGIN = 0x3E000, LENGTH = 4K
  HEADERS (r) : ORIGIN = 0x3F000, LENGTH = 4K
}

ENTRY(loaderEntry)

SECTIONS
{
  .loader :
  {
    KEEP(*(.loader_vectors))
    *(.text .text.*)
    *(.rodata .rodata.*)
  } > LOADER

  .loader_header : { KEEP(*(.loader_header)) } > HEADERS
  .decoy_header : { KEEP(*(.decoy_header)) } > HEADERS

  .ram (NOLOAD) : { *(.data .data.* .bss .bss.* COMMON) } > HEADERS
  ASSERT(SIZEOF(.ram) == 0, "the loader keeps nothing in RAM")

  /DISCARD/ : { *(.ARM.exidx* .ARM.extab*) }
}
