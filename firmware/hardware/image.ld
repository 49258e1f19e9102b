/* Memory map of the console image: 256 KiB of flash at 0; 32 KiB of main RAM
   at 0x10000000 whose top 32 bytes are the boot ROM's IAP work area, the 2 KiB
   below them less those 32 bytes the stack, the heap ending below; the 2 KiB RAM1 at 0x20000000 and the 2 KiB USB RAM at 0x20004000,
   which the image leaves empty but lists in its section tables. */

MEMORY
{
  FLASH  (rx)  : ORIGIN = 0x00000000, LENGTH = 256K
  RAM    (rwx) : ORIGIN = 0x10000000, LENGTH = 30K
  STACK  (rw)  : ORIGIN = 0x10007800, LENGTH = 2K - 32
  IAP    (rw)  : ORIGIN = 0x10007FE0, LENGTH = 32
  RAM1   (rwx) : ORIGIN = 0x20000000, LENGTH = 2K
  USBRAM (rwx) : ORIGIN = 0x20004000, LENGTH = 2K
}

ENTRY(ResetISR)

_vStackTop = ORIGIN(STACK) + LENGTH(STACK);
_vRamTop = ORIGIN(IAP) + LENGTH(IAP);
_pvHeapLimit = ORIGIN(STACK);

SECTIONS
{
  .text :
  {
    KEEP(*(.isr_vector))

    . = ALIGN(4);
    __section_table_start = .;
    __data_section_table = .;
    LONG(LOADADDR(.data));        LONG(ADDR(.data));        LONG(SIZEOF(.data));
    LONG(LOADADDR(.data_RAM1));   LONG(ADDR(.data_RAM1));   LONG(SIZEOF(.data_RAM1));
    LONG(LOADADDR(.data_USBRAM)); LONG(ADDR(.data_USBRAM)); LONG(SIZEOF(.data_USBRAM));
    __data_section_table_end = .;
    __bss_section_table = .;
    LONG(ADDR(.bss));        LONG(SIZEOF(.bss));
    LONG(ADDR(.bss_RAM1));   LONG(SIZEOF(.bss_RAM1));
    LONG(ADDR(.bss_USBRAM)); LONG(SIZEOF(.bss_USBRAM));
    __bss_section_table_end = .;
    __section_table_end = .;

    *(.text .text.*)
    KEEP(*(.init))
    KEEP(*(.fini))
    *(.rodata .rodata.*)

    . = ALIGN(4);
    __preinit_array_start = .;
    KEEP(*(.preinit_array))
    __preinit_array_end = .;
    __init_array_start = .;
    KEEP(*(SORT(.init_array.*)))
    KEEP(*(.init_array))
    __init_array_end = .;
    __fini_array_start = .;
    KEEP(*(SORT(.fini_array.*)))
    KEEP(*(.fini_array))
    __fini_array_end = .;
  } > FLASH

  .ARM.extab : { *(.ARM.extab* .gnu.linkonce.armextab.*) } > FLASH

  .ARM.exidx :
  {
    __exidx_start = .;
    *(.ARM.exidx* .gnu.linkonce.armexidx.*)
    __exidx_end = .;
  } > FLASH

  . = ALIGN(4);
  _etext = .;
  /* Bytes of code and constant data, shown by the statistics screen. */
  _codesize = _etext - ORIGIN(FLASH);

  .data : ALIGN(4)
  {
    _data = .;
    *(.data .data.*)
    . = ALIGN(4);
    _edata = .;
  } > RAM AT > FLASH

  .data_RAM1 : ALIGN(4)   { *(.data.$RAM1 .data.$RAM1.*) . = ALIGN(4); } > RAM1 AT > FLASH
  .data_USBRAM : ALIGN(4) { *(.data.$USBRAM .data.$USBRAM.*) . = ALIGN(4); } > USBRAM AT > FLASH

  .bss (NOLOAD) : ALIGN(4)
  {
    _bss = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(8);
    _ebss = .;
  } > RAM

  .bss_RAM1 (NOLOAD) : ALIGN(4)   { *(.bss.$RAM1 .bss.$RAM1.*) . = ALIGN(4); } > RAM1
  .bss_USBRAM (NOLOAD) : ALIGN(4) { *(.bss.$USBRAM .bss.$USBRAM.*) . = ALIGN(4); } > USBRAM

  /* The heap runs from the end of the zero-initialised data to _pvHeapLimit. */
  _pvHeapStart = _ebss;
  ASSERT(_pvHeapStart < _pvHeapLimit, "no room left for the heap")

  .ARM.attributes 0 : { *(.ARM.attributes) }
}
