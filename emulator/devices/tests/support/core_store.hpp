#pragma once
#include "core/bus.hpp"

#include <cstdint>

namespace emu::test {

// A store to an IoPort as the core makes it: a word store through the
// register's own function where the device has one (wordStores), every other
// store through write().
inline bool storeAsTheCore(IoPort& device, uint32_t offset, unsigned size, uint32_t value) {
    const IoPort::WordStores own = device.wordStores();
    const uint32_t word = (offset - own.from) / 4;
    if (size == 4 && offset >= own.from && word < own.words.size() && own.words[word].store)
        return own.words[word].store(own.words[word].context, offset, value);
    return device.write(offset, size, value);
}

} // namespace emu::test
