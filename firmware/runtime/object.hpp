#pragma once
// The root of every managed class: the 8-byte object header, the hooks every
// class overrides, and the all-objects list.
#include <cstddef>
#include <cstdint>

#include "runtime/allocation.hpp"

namespace up_core::up_lang {

// Every managed object lies in the 32 KiB of RAM above this address, so a
// reference fits 16 bits as its offset from here ("short reference", 0 = null).
inline constexpr uint32_t RAM_BASE = 0x10000000;

class uc_Object {
public:
    // Mark colours, kept in bits 1..0 of `link`. Outside a collection every
    // object is white.
    static constexpr uint16_t WHITE = 0;
    static constexpr uint16_t GRAY = 2;
    static constexpr uint16_t BLACK = 3;
    static constexpr uint16_t COLOUR_BITS = 3;

    // `__mark__` modes.
    static constexpr int SHADE = 2;
    static constexpr int SCAN = 3;

    // Enters the object at the head of the all-objects list, white and without
    // handles. Runs before every derived constructor body, so a collection
    // started by an allocation inside a constructor already finds the object.
    // It cannot throw, so a creation site needs no handler that would free a
    // block the list still holds.
    uc_Object() noexcept;
    uc_Object(const uc_Object&) = delete;
    uc_Object& operator=(const uc_Object&) = delete;

    // Table slots 1 and 2: the complete-object and the deleting destructor
    // (the latter releases the block with the sized operator delete).
    virtual ~uc_Object() = default;
    // Slot 3: the size the collector's stack scan takes for the object.
    virtual long __sizeof__();
    // Slot 4: true when id is one of the class's type ids.
    virtual bool __instanceof__(unsigned long id);
    // Slot 5: the collector's marking hook; mode is SHADE or SCAN.
    virtual void __mark__(int mode);

    // Managed allocation: the allocation loop; never yields null.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t) { release(block); }

    // One full collection.
    static void __gc__();

    // The colour part of the marking protocol, for every `__mark__`: shading
    // makes a white object gray; scanning makes a non-black object black.
    // True when the caller, scanning, must now shade the object's references.
    bool markSelf(int mode);
    // Shades a reference field's referent when it is not null.
    static void shade(uc_Object* referent) {
        if (referent != nullptr) referent->__mark__(SHADE);
    }

    uint16_t colour() const { return link & COLOUR_BITS; }
    void setColour(uint16_t c) { link = uint16_t((link & ~COLOUR_BITS) | c); }
    // The next (older) object of the all-objects list, or null at its end.
    uc_Object* next() const { return fromShortRef(uint16_t(link & ~COLOUR_BITS)); }

    static uint16_t shortRef(const void* object) {
        return object == nullptr ? 0 : uint16_t(reinterpret_cast<uintptr_t>(object) - RAM_BASE);
    }
    static uc_Object* fromShortRef(uint16_t ref) {
        return ref < 4 ? nullptr : reinterpret_cast<uc_Object*>(RAM_BASE + ref);
    }

    // Head of the all-objects list: the newest object, as a short reference.
    static uint16_t __first__;

    // Header after the operation table pointer.
    uint16_t link;    // bits 15..2: the next object (short reference); bits 1..0: colour
    uint16_t handles; // static reference fields and local handles holding the object
};

static_assert(sizeof(void*) != 4 || sizeof(uc_Object) == 8, "the object header is 8 bytes");

} // namespace up_core::up_lang
