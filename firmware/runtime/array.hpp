#pragma once
// Managed arrays: a 16-byte object (header, `data`, `length`) that owns a
// separate element block. Arrays of integers store their elements unchanged;
// arrays of references store short references, 2 bytes each. Element access
// is inline, with no check of the index and no test of `data`.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "runtime/allocation.hpp"
#include "runtime/object.hpp"

template <class Element, bool IsReference>
class uc_Array;

// An array of integers. It keeps the root class's hooks, `__mark__` included.
template <class Element>
class uc_Array<Element, false> : public up_core::up_lang::uc_Object {
public:
    // `length` cleared elements. No test of the length: 0 requests an empty
    // block, which the allocator still hands out.
    explicit uc_Array(long length) : data(nullptr), length(length) {
        const std::size_t bytes = std::size_t(length) * sizeof(Element);
        data = static_cast<Element*>(up_core::up_lang::allocate(bytes));
        std::memset(data, 0, bytes);
    }

    // An array holding a copy of the `count` values of a constant table. The
    // object exists, empty, before its element block is requested.
    static uc_Array* fromTable(const Element* values, long count) {
        uc_Array* array = new uc_Array();
        const std::size_t bytes = std::size_t(count) * sizeof(Element);
        array->data = static_cast<Element*>(up_core::up_lang::allocate(bytes));
        array->length = count;
        std::memcpy(array->data, values, bytes);
        return array;
    }

    ~uc_Array() override { up_core::up_lang::release(data); }

    Element& operator[](long index) { return data[index]; }
    const Element& operator[](long index) const { return data[index]; }

    Element* data;
    long length;

private:
    uc_Array() : data(nullptr), length(0) {}
};

// An array of references to managed objects of class Element, held as short
// references: 0 for null, else the referent's address less the RAM base.
template <class Element>
class uc_Array<Element, true> : public up_core::up_lang::uc_Object {
public:
    // Longest array of references that can be made.
    static constexpr long MaxLength = 0x3ffffffc;

    // `length` null elements. A length of 0 gives no element block; a negative
    // or impossible length stops the program.
    explicit uc_Array(long length) : data(nullptr), length(length) {
        if (length == 0) return;
        if (length < 0 || length > MaxLength) std::abort();
        const std::size_t bytes = std::size_t(length) * sizeof(uint16_t);
        data = static_cast<uint16_t*>(up_core::up_lang::allocate(bytes));
        std::memset(data, 0, bytes);
    }

    // Completes an array made with length 0 from the values computed since
    // (each may have allocated): the element block, then the values in order.
    void initialise(std::initializer_list<Element*> values) {
        const std::size_t bytes = values.size() * sizeof(uint16_t);
        data = static_cast<uint16_t*>(up_core::up_lang::allocate(bytes));
        length = long(values.size());
        long index = 0;
        for (Element* value : values) set(index++, value);
    }

    ~uc_Array() override { up_core::up_lang::release(data); }

    Element* get(long index) const { return static_cast<Element*>(fromShortRef(data[index])); }
    void set(long index, Element* referent) { data[index] = shortRef(referent); }

    // Scanning visits every element at once, with the same mode, rather than
    // shading it: the referents are scanned depth first.
    void __mark__(int mode) override {
        if (!markSelf(mode)) return;
        if (data == nullptr || length <= 0) return;
        for (long index = 0; index < length; ++index) {
            const uint16_t ref = data[index];
            if (ref != 0) fromShortRef(ref)->__mark__(mode);
        }
    }

    uint16_t* data;
    long length;
};
