// The layout every firmware image gets from its link: vector table, section
// tables, memory map, wrapped run-time entries, start-up table and routines,
// and the static initialisers in their order. Runs over the program image and
// the target test images.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "elf_image.hpp"
#include "lcd_startup.hpp"

namespace {

// The top of RAM less the 32 bytes the boot ROM's IAP code works in.
constexpr uint32_t STACK_TOP = 0x10008000 - 32;
// The stack has the RAM between this limit and STACK_TOP: 0x10007FE0 - 0x10007800 = 0x7E0, or 2016
// bytes. MemoryMap holds both the heap and every allocated RAM section below it.
constexpr uint32_t HEAP_LIMIT = 0x10007800;
constexpr uint32_t RAM_BASE = 0x10000000;
// 256 KiB. Flash starts at address 0, so this size also serves as the first address past its end.
constexpr uint32_t FLASH_SIZE = 0x40000;

// Several symbols can share one address, so the whole list is searched. functionsAt ignores the
// Thumb bit, so a vector or pointer word can be passed as it is.
bool isFunction(const ElfImage& image, uint32_t address, const std::string& name) {
    auto names = image.functionsAt(address);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Each TEST_P below runs once for every image named in the instantiation near the end, with the
// ELF file read afresh for each run.
class ImageLayout : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        image = std::make_unique<ElfImage>(std::string(FIRMWARE_DIR) + "/" + GetParam());
    }
    std::unique_ptr<ElfImage> image;
};

TEST_P(ImageLayout, VectorTableAtZero) {
    const ElfImage& im = *image;
    // address() throws when the symbol is missing, so the optional dereferenced on the next line
    // holds a value.
    EXPECT_EQ(im.address("g_pfnVectors"), 0u);
    EXPECT_EQ(im.symbol("g_pfnVectors")->size, 48u * 4);
    EXPECT_EQ(im.word(0), STACK_TOP);
    EXPECT_EQ(im.address("_vStackTop"), STACK_TOP);
    uint32_t reset = im.word(4);
    // The core runs Thumb code only and takes the state from bit 0 of the vector; with the bit
    // clear the first instruction would fault.
    EXPECT_EQ(reset & 1, 1u) << "the reset vector is a Thumb address";
    EXPECT_TRUE(isFunction(im, reset, "ResetISR"));

    struct Slot {
        unsigned word;
        const char* handler;
    };
    // Words 0 to 15 belong to the core and interrupt n sits in word 16 + n, so word 34 is
    // interrupt 18.
    const Slot named[] = {{2, "NMI_Handler"},          {3, "HardFault_Handler"},
                          {11, "SVC_Handler"},         {14, "PendSV_Handler"},
                          {15, "SysTick_Handler"},     {16, "PIN_INT0_IRQHandler"},
                          {17, "PIN_INT1_IRQHandler"}, {34, "TIMER32_0_IRQHandler"}};
    for (const Slot& s : named) {
        uint32_t v = im.word(4 * s.word);
        EXPECT_EQ(v & 1, 1u) << "word " << s.word;
        // The OR lets the comparison hold whether or not the symbol's value already carries the
        // Thumb bit.
        EXPECT_EQ(v, im.address(s.handler) | 1) << "word " << s.word;
    }
    // These words have no handler and must stay 0. Together with the named slots, the checksum and
    // the default-handler range below, they account for all 48 words.
    for (unsigned w : {4u, 5u, 6u, 8u, 9u, 10u, 12u, 13u, 47u}) EXPECT_EQ(im.word(4 * w), 0u) << "word " << w;
    uint32_t sum = 0;
    for (unsigned w = 0; w < 7; ++w) sum += im.word(4 * w);
    // Unsigned arithmetic wraps, so this is the two's complement of the first seven words: a sum
    // of 0x10000001 needs 0xEFFFFFFF, and the eight words then add up to 0.
    EXPECT_EQ(im.word(4 * 7), 0u - sum) << "word 7 is the boot ROM's valid-code checksum";
    uint32_t fallback = im.address("IntDefaultHandler") | 1;
    // Interrupts 2 to 30 share the default handler, except word 34, whose timer handler is checked
    // by name above.
    for (unsigned w = 18; w <= 46; ++w) {
        if (w == 34) continue;
        EXPECT_EQ(im.word(4 * w), fallback) << "word " << w;
    }
}

TEST_P(ImageLayout, SectionTablesFollowTheVectorTable) {
    const ElfImage& im = *image;
    uint32_t data = im.address("__data_section_table");
    uint32_t bss = im.address("__bss_section_table");
    // The tables are found by position. The vectors take 192 bytes, three data rows of 12 bytes
    // (load address, run address, size) end at 228, and three bss rows of 8 bytes (address, size)
    // end at 252.
    EXPECT_EQ(data, 48u * 4);
    EXPECT_EQ(bss, data + 3 * 12);
    EXPECT_EQ(im.address("__bss_section_table_end"), bss + 3 * 8);

    auto dataSection = im.section(".data");
    ASSERT_TRUE(dataSection);
    EXPECT_EQ(im.word(data), im.address("_etext")) << "initialised data loads from just after the code";
    EXPECT_EQ(im.word(data), dataSection->loadAddress);
    EXPECT_EQ(im.word(data + 4), RAM_BASE);
    EXPECT_EQ(im.word(data + 8), dataSection->size);
    // The second and third rows name the other RAM banks with size 0. Their load addresses, at +12
    // and +24, are not compared because no bytes are copied from them.
    EXPECT_EQ(im.word(data + 16), 0x20000000u);
    EXPECT_EQ(im.word(data + 20), 0u);
    EXPECT_EQ(im.word(data + 28), 0x20004000u);
    EXPECT_EQ(im.word(data + 32), 0u);

    auto bssSection = im.section(".bss");
    ASSERT_TRUE(bssSection);
    EXPECT_EQ(im.word(bss), bssSection->address);
    uint32_t dataEnd = RAM_BASE + dataSection->size;
    // Up to 7 bytes of alignment padding are allowed: with 0x14 bytes of data, bss may start
    // anywhere from 0x10000014 to 0x1000001B.
    EXPECT_GE(im.word(bss), dataEnd) << "zero-initialised data follows the initialised data";
    EXPECT_LT(im.word(bss), dataEnd + 8);
    EXPECT_EQ(im.word(bss) + im.word(bss + 4), im.address("_pvHeapStart"))
        << "the heap begins where bss ends";
    EXPECT_EQ(im.word(bss + 8), 0x20000000u);
    EXPECT_EQ(im.word(bss + 12), 0u);
    EXPECT_EQ(im.word(bss + 16), 0x20004000u);
    EXPECT_EQ(im.word(bss + 20), 0u);
}

TEST_P(ImageLayout, MemoryMap) {
    const ElfImage& im = *image;
    EXPECT_LT(im.address("_pvHeapStart"), HEAP_LIMIT);
    EXPECT_EQ(im.address("_pvHeapLimit"), HEAP_LIMIT);
    EXPECT_EQ(im.address("_pvHeapStart") % 8, 0u);
    uint32_t etext = im.address("_etext");
    EXPECT_EQ(im.address("_codesize"), etext);
    // Initialised data also takes flash for its load copy, placed right after the code, so code
    // and data must fit together.
    EXPECT_LE(etext + im.section(".data")->size, FLASH_SIZE);
    for (const ElfSection& s : im.sections()) {
        // Sections that are not allocated, such as debug information, have no place in the chip's
        // memory, and empty ones occupy none.
        if (!s.allocated || s.size == 0) continue;
        bool flash = s.address + s.size <= FLASH_SIZE;
        bool ram = s.address >= RAM_BASE && s.address + s.size <= HEAP_LIMIT;
        EXPECT_TRUE(flash || ram) << s.name << " lies outside flash and the RAM below the stack";
        // A RAM section with contents is lost at power-off, so its initial bytes must lie in
        // flash; one without contents needs no copy there.
        if (s.hasContents && ram) {
            EXPECT_LE(s.loadAddress + s.size, FLASH_SIZE) << s.name << " loads from flash";
        }
    }
}

TEST_P(ImageLayout, RunTimeEntriesAreWrapped) {
    const ElfImage& im = *image;
    // The linker's wrap option sends calls of a function to its __wrap_ name, so these symbols
    // show that the replacements were linked in.
    for (const char* name : {"__wrap_malloc", "__wrap__sbrk", "__wrap_exit"})
        EXPECT_TRUE(im.symbol(name)) << name;
    EXPECT_FALSE(im.symbol("_sbrk")) << "heap growth goes only through __wrap__sbrk";
    EXPECT_FALSE(im.symbol("_start")) << "the image starts at ResetISR, not at the C library's entry";
}

TEST_P(ImageLayout, StartUpTableCallsAlignedRoutines) {
    const ElfImage& im = *image;
    const char* routines[] = {"_ZN8up_nivra11up_hardware7wordsetEmmm", "_ZN8up_nivra11up_hardware4pollEm",
                              "_ZN8up_nivra11up_hardware6toggleEm", "_ZN8up_nivra11up_hardware4waitEm",
                              "_ZN8up_nivra11up_hardware6lcdCmdEm"};
    // A remainder of 1 is the Thumb bit on a 4-byte boundary. The table tells its entries apart by
    // the low two bits of the first word, and 01 means a call; a routine only 2-byte aligned would
    // end in 11 and be read as an AND.
    for (const char* r : routines) EXPECT_EQ(im.address(r) % 4, 1u) << r << " starts on a 4-byte boundary";

    auto table = im.symbol("_ZN8up_nivra11up_hardware12PV_INIT_GPIOE");
    ASSERT_TRUE(table);
    ASSERT_LT(table->value + table->size, FLASH_SIZE);
    uint32_t at = table->value, end = table->value + table->size;
    unsigned calls = 0;
    // Walks the entries by their own lengths. Each takes 8 bytes, and a call adds as many words as
    // its top byte says: a call with ten arguments has 9 there and takes 8 + 36 = 44 bytes.
    for (;;) {
        ASSERT_LT(at, end) << "the table ends with its end marker";
        uint32_t a = im.word(at);
        if (a == 0) break;
        at += 8;
        if ((a & 3) == 1) {
            // Flash addresses fit in the low 24 bits, which leaves the top byte free for the
            // count. The Thumb bit stays in, as it does in the symbol values compared here.
            uint32_t routine = a & 0xFFFFFF;
            bool known = std::any_of(std::begin(routines), std::end(routines),
                                     [&](const char* r) { return im.address(r) == routine; });
            EXPECT_TRUE(known) << "call entry to " << std::hex << routine;
            at += 4 * (a >> 24);
            ++calls;
        }
    }
    // The loop stops on the zero word without stepping over it, hence the 4.
    EXPECT_EQ(at + 4, end) << "nothing follows the end marker";
    EXPECT_GT(calls, 0u);
}

// One entry of the start-up table as the interpreter reads it: a store, OR
// or AND at an address, or a call of a routine with its argument words.
struct TableEntry {
    // The order is that of the names in operator<<, which indexes them by kind.
    enum Kind { Store, Or, And, Call } kind;
    // For a call this is a Routine number rather than an address, so one expected table fits
    // images that place the routines differently.
    uint32_t address; // the register; for a call, the routine's symbol index
    std::vector<uint32_t> values;
    bool operator==(const TableEntry&) const = default;
};

// Lets googletest print a mismatched entry readably instead of as raw bytes. The stream is put
// back to decimal, as the entry numbers share it.
std::ostream& operator<<(std::ostream& out, const TableEntry& e) {
    static const char* kinds[] = {"store", "or", "and", "call"};
    out << kinds[e.kind] << " " << std::hex << e.address << ":";
    for (uint32_t v : e.values) out << " " << v;
    return out << std::dec;
}

// The values index the routines array in StartUpTableHoldsEveryEntryInOrder, so both must keep the
// same order.
enum Routine : uint32_t { Wait, Toggle, Poll, LcdCmd };

TableEntry store(uint32_t a, uint32_t v) { return {TableEntry::Store, a, {v}}; }
TableEntry orInto(uint32_t a, uint32_t v) { return {TableEntry::Or, a, {v}}; }
TableEntry andInto(uint32_t a, uint32_t v) { return {TableEntry::And, a, {v}}; }
TableEntry call(Routine r, std::vector<uint32_t> args) { return {TableEntry::Call, r, std::move(args)}; }
// A call of the LCD command routine with `n` of the controller's start-up
// writes from `first` on, each packed as register << 16 | value.
TableEntry lcdWrites(size_t first, size_t n) {
    std::vector<uint32_t> args;
    for (size_t i = first; i < first + n; ++i)
        args.push_back(uint32_t(lcd_startup::kWrites[i].reg) << 16 | lcd_startup::kWrites[i].value);
    return call(LcdCmd, args);
}
// expectedStartUpTable takes the writes as 0-9, 10-19 and 20-33. If the list changes length, the
// build stops here until those ranges are adapted.
static_assert(std::size(lcd_startup::kWrites) == 10 + 10 + 14, "the three commands cover the list");

// The whole table in order: clocks and pins, then the LCD's pins, reset and
// controller set-up, as the chip and the panel need them.
const std::vector<TableEntry>& expectedStartUpTable() {
    // The value of an AND entry is the mask of bits to keep: 0xFFFFFFDF clears bit 5 alone. The OR
    // of 0x80 and the AND of 0xFFFFFF7F set bit 7 and clear it again around the SYSPLLCTRL store,
    // so their order matters.
    constexpr uint32_t PDRUNCFG = 0x40048238, RTCCTRL = 0x40024000;
    static const std::vector<TableEntry> table = {
        orInto(0x40048080, 0x4C091040),
        andInto(RTCCTRL, 0xFFFFFFFE),
        store(RTCCTRL, 0x80),
        store(0x40044084, 0x88), // A: PIO1_9
        store(0x40044070, 0x88), // B: PIO1_4
        store(0x40044088, 0x88), // C: PIO1_10
        store(0x40044094, 0x88), // Up: PIO1_13
        store(0x4004406C, 0x88), // Down: PIO1_3
        store(0x400440C4, 0x88), // Left: PIO1_25
        store(0x4004407C, 0x88), // Right: PIO1_7
        store(0x400440F0, 1),    // PIO2_0, PIO2_1: the crystal
        store(0x400440F4, 1),
        store(0x40048020, 0), // SYSOSCCTRL
        andInto(PDRUNCFG, 0xFFFFFFDF),
        call(Wait, {250}),
        store(0x40048040, 1), // SYSPLLCLKSEL
        call(Toggle, {0x40048044}),
        orInto(PDRUNCFG, 0x80),
        store(0x40048008, 0x23), // SYSPLLCTRL
        andInto(PDRUNCFG, 0xFFFFFF7F),
        call(Poll, {0x4004800C}),
        store(0x40048070, 3), // MAINCLKSEL
        call(Toggle, {0x40048074}),
        call(Poll, {0x40048074}),
        store(0x40048078, 1), // SYSAHBCLKDIV
        andInto(PDRUNCFG, 0xFFFFFAFF),
        store(0x40048048, 1), // USBPLLCLKSEL
        call(Toggle, {0x4004804C}),
        call(Poll, {0x4004804C}),
        store(0x40048010, 0x23), // USBPLLCTRL
        call(Poll, {0x40048014}),
        store(0x400480C0, 0), // USBCLKSEL
        store(0x400480C8, 1), // USBCLKDIV
        store(0xE000E100, 0x7F),
        store(0x400440DC, 0x80), // PIO1_31
        // The LCD: masks, directions, levels.
        store(0xA0002080, 0),
        store(0xA0002084, 0),
        store(0xA0002088, 0xFFF80007),
        store(0xA0002000, 0x00000004),
        store(0xA0002004, 0x01001001),
        store(0xA0002008, 0x0007FFFC),
        store(0xA0002100, 0),
        store(0xA0002104, 0x00000001),
        store(0xA0002108, 0x00000004),
        // The controller's reset, then its registers.
        call(Wait, {10}),
        store(0xA0002284, 0x00000001),
        call(Wait, {10}),
        store(0xA0002204, 0x01000001),
        call(Wait, {10}),
        lcdWrites(0, 10),
        call(Wait, {10}),
        lcdWrites(10, 10),
        call(Wait, {10}),
        lcdWrites(20, 14),
        // The GRAM data port selected by plain stores.
        store(0xA0002280, 0x4),
        store(0xA0002188, 0x110),
        store(0xA0002284, 0x1000),
        store(0xA0002204, 0x1000),
        store(0xA0002200, 0x4),
    };
    // The table is built on the first call and shared by the tests of all images, so the reference
    // stays valid.
    return table;
}

TEST_P(ImageLayout, StartUpTableHoldsEveryEntryInOrder) {
    const ElfImage& im = *image;
    // In the order of the Routine enum, since the index found here is compared with its values.
    const char* routines[] = {"_ZN8up_nivra11up_hardware4waitEm", "_ZN8up_nivra11up_hardware6toggleEm",
                              "_ZN8up_nivra11up_hardware4pollEm", "_ZN8up_nivra11up_hardware6lcdCmdEm"};
    auto table = im.symbol("_ZN8up_nivra11up_hardware12PV_INIT_GPIOE");
    ASSERT_TRUE(table);
    std::vector<TableEntry> entries;
    uint32_t at = table->value, end = table->value + table->size;
    while (at + 4 <= end && im.word(at) != 0) {
        uint32_t a = im.word(at), v = im.word(at + 4);
        at += 8;
        // Register addresses are multiples of 4, so their low two bits are free to carry the kind:
        // an OR into 0x40048080 is stored as 0x40048082, an AND into 0x40024000 as 0x40024003.
        switch (a & 3) {
        case 0:
            entries.push_back(store(a, v));
            break;
        case 2:
            entries.push_back(orInto(a & ~3u, v));
            break;
        case 3:
            entries.push_back(andInto(a & ~3u, v));
            break;
        default: {
            // The first argument is the entry's second word. The address starts as ~0u, which
            // matches no Routine, so a call of an unknown routine shows up as a mismatch.
            TableEntry e{TableEntry::Call, ~0u, {v}};
            for (uint32_t r = 0; r < std::size(routines); ++r)
                if (im.address(routines[r]) == (a & 0xFFFFFF)) e.address = r;
            // The top byte counts only the arguments after the first. Stepping `at` here leaves it
            // on the next entry.
            for (uint32_t n = 0; n < a >> 24; ++n, at += 4) e.values.push_back(im.word(at));
            entries.push_back(e);
        }
        }
    }
    EXPECT_EQ(at + 4, end) << "the end marker is the table's last word";
    const std::vector<TableEntry>& expected = expectedStartUpTable();
    // Runs to the longer of the two lists, so each missing, extra or differing entry is reported
    // by its number.
    for (size_t i = 0; i < std::max(entries.size(), expected.size()); ++i) {
        if (i >= entries.size()) {
            ADD_FAILURE() << "entry " << i << " is missing: " << expected[i];
        } else if (i >= expected.size()) {
            ADD_FAILURE() << "entry " << i << " is one too many: " << entries[i];
        } else {
            EXPECT_EQ(entries[i], expected[i]) << "entry " << i;
        }
    }
}

TEST_P(ImageLayout, StaticInitialisersRunInTheirOrder) {
    const ElfImage& im = *image;
    uint32_t start = im.address("__init_array_start");
    uint32_t end = im.address("__init_array_end");
    // An empty pre-initialiser array means nothing runs ahead of the list below.
    EXPECT_EQ(im.address("__preinit_array_start"), im.address("__preinit_array_end"));
    // Frame registration, the program's own initialiser, the exception
    // support's emergency reserve, then the exception support's per-thread
    // state: no other static constructor may slip in between.
    const char* expected[] = {"frame_dummy", "_ZN12_GLOBAL__N_117initialiseStaticsEv",
                              "_GLOBAL__sub_I__ZN9__gnu_cxx9__freeresEv",
                              "_GLOBAL__sub_I___cxa_get_globals_fast"};
    // Four pointers of 4 bytes, so 16. A different size ends the test before the loop reads words
    // that are not initialisers.
    ASSERT_EQ(end - start, sizeof expected / sizeof *expected * 4);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_TRUE(isFunction(im, im.word(start + 4 * i), expected[i]))
            << "entry " << i << " is " << expected[i];
}

INSTANTIATE_TEST_SUITE_P(Images, ImageLayout,
                         testing::Values("vimbles.elf", "snake.elf", "tests/state_protocol.elf",
                                         "tests/allocation.elf"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // Without a slash rfind gives npos, and npos + 1 wraps to 0, which
                             // keeps the whole string.
                             std::string name = info.param.substr(info.param.rfind('/') + 1);
                             // Test names may hold only letters, digits and underscores, so the
                             // extension goes: "tests/allocation.elf" becomes "allocation". Two
                             // images with the same base name would clash.
                             return name.substr(0, name.find('.'));
                         });

// Code that runs from RAM is a program's own: the demo copies its renderer's
// row loop there, and the framework puts none into any image.
TEST(CodeInRam, OnlyTheDemoCarriesItsRowLoop) {
    // Lists the functions whose address is at or above RAM_BASE; code in flash lies below 0x40000.
    const auto inRam = [](const std::string& file) {
        const ElfImage image(std::string(FIRMWARE_DIR) + "/" + file);
        std::vector<std::string> names;
        for (const ElfSymbol& f : image.functions())
            if (f.value >= RAM_BASE) names.push_back(f.name);
        return names;
    };
    const std::vector<std::string> demo = inRam("vimbles.elf");
    // Only the presence of the row loop is required here; other functions in the demo's RAM would
    // not fail the test, whereas the images below must have none.
    EXPECT_NE(std::find(demo.begin(), demo.end(), "_Z13drawFieldRowsRK13uc_FieldFrame"), demo.end());
    for (const char* file : {"snake.elf", "tests/state_protocol.elf", "tests/mixer.elf"})
        EXPECT_EQ(inRam(file), std::vector<std::string>{}) << file;
}

} // namespace
