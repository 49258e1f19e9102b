#pragma once
// Save data that survives power-off, kept in the chip's EEPROM. A program's
// save is found by the program's name, so the saves of the programs the
// loader swaps in lie side by side; each is a block of plain bytes (a struct
// without pointers) with a layout version the program raises when the
// block's layout changes.
//
// Every save has two slots: store writes the one that does not hold the
// newest intact save, so a store cut short by a reset or a power loss leaves
// the previous save readable. A block whose checksum fails, of another layout
// version or of another size reads as absent, never as garbage. A store of
// the bytes already saved writes nothing, which spares the EEPROM's
// endurance (each page takes some 100,000 writes).
//
// Both calls read the EEPROM through the boot ROM, with interrupts masked
// during each ROM call. At 48 MHz a load takes about 0.75 ms for a small
// block and 2.2 ms for one of 1 KiB (the headers are read, the candidate
// blocks' checksums checked); a store about 2 ms of reading, then 3 ms for
// every 64 bytes of the block and its 32-byte header, with interrupts masked
// the whole of each 3 ms: the sound stalls (the millisecond clock keeps
// time). Call them between frames, when something worth keeping changed.
namespace up_nivra::up_save {

class uc_Save {
public:
    // The name's first NAME_LENGTH characters count.
    static constexpr unsigned long NAME_LENGTH = 12;
    // The largest block: two slots of it fit the EEPROM beside nothing else.
    static constexpr unsigned long MAX_SIZE = 1952;
    // The highest layout version; a call with a higher one fails.
    static constexpr unsigned long MAX_VERSION = 65535;

    // Copies the program's newest intact save of `version` and `size` bytes
    // into `data`; false, with `data` untouched, when there is none.
    static bool load(const char* program, unsigned long version, void* data, unsigned long size);
    // Makes `data` the program's save. False when the EEPROM has no room for
    // it, `size` is above MAX_SIZE or `version` above MAX_VERSION, or the ROM
    // refused a write.
    static bool store(const char* program, unsigned long version, const void* data, unsigned long size);

    template <typename T>
    static bool load(const char* program, unsigned long version, T& data) {
        return load(program, version, &data, sizeof data);
    }
    template <typename T>
    static bool store(const char* program, unsigned long version, const T& data) {
        return store(program, version, &data, sizeof data);
    }
};

} // namespace up_nivra::up_save
