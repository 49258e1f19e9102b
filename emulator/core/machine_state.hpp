#pragma once
// A machine part's state as bytes and back. Every part that holds state has
// one member template listing its fields, which both directions use:
//
//     template <class Archive> void state(Archive& a) { a(count_, latch_, table_); }
//
// StateWriter appends the fields to a buffer, StateReader assigns them back in
// the same order; `Archive::reading` tells a part which it is, for what it
// rebuilds after reading. A field is plain data without padding (checked when it is
// compiled), a std::array of such, a std::vector, std::deque or std::string of
// such (with their length), a std::span whose length the reader requires to be
// the same (memories, read in place), or a part with a state() of its own.
// What a part holds only for its wiring (references, observers, pointers) is
// not state and is left out; what it derives from its state is rebuilt by
// the part after reading.
#include <cstdint>
#include <cstring>
#include <deque>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace emu {

// A state that does not fit what reads it: too short, or a memory of
// another size. what() is the one line to show.
struct StateError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

template <class T>
struct IsSpan : std::false_type {};
template <class T, size_t N>
struct IsSpan<std::span<T, N>> : std::true_type {};

class StateWriter;
// A part that lists its own fields.
template <class T>
concept HasState = requires(T& part, StateWriter& out) {
    part.state(out);
};

// Bytes that say the same thing every time: no padding, no pointer; a part
// with a field list of its own is never taken as its bytes.
template <class T>
concept PlainState =
    std::is_trivially_copyable_v<T> && std::has_unique_object_representations_v<T> && !std::is_pointer_v<T> &&
    !IsSpan<T>::value && !HasState<T>;

class StateWriter {
public:
    static constexpr bool reading = false;
    explicit StateWriter(std::vector<uint8_t>& out) : out_(out) {}

    template <class... T>
    void operator()(const T&... fields) {
        (put(fields), ...);
    }

private:
    void bytes(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        out_.insert(out_.end(), p, p + size);
    }
    void length(size_t n) { put(uint64_t(n)); }

    template <PlainState T>
    void put(const T& value) {
        bytes(&value, sizeof value);
    }
    template <PlainState T>
    void put(const std::span<T>& values) {
        length(values.size());
        bytes(values.data(), values.size_bytes());
    }
    template <PlainState T>
    void put(const std::vector<T>& values) {
        put(std::span<const T>(values));
    }
    void put(const std::string& text) {
        length(text.size());
        bytes(text.data(), text.size());
    }
    template <class T>
    requires(!PlainState<T>) void put(const std::vector<T>& parts) {
        length(parts.size());
        for (const T& part : parts) put(part);
    }
    template <PlainState T>
    void put(const std::deque<T>& values) {
        length(values.size());
        for (const T& v : values) put(v);
    }
    template <HasState T>
    void put(const T& part) {
        // Reading a part's fields changes nothing: the template serves both ways.
        const_cast<T&>(part).state(*this);
    }

    std::vector<uint8_t>& out_;
};

class StateReader {
public:
    static constexpr bool reading = true;
    explicit StateReader(std::span<const uint8_t> in) : in_(in) {}

    template <class... T>
    void operator()(T&&... fields) {
        (get(fields), ...);
    }

    // Everything has been read.
    bool atEnd() const { return in_.empty(); }
    // What is left is not for this reader.
    void skipRest() { in_ = {}; }

private:
    void bytes(void* data, size_t size) {
        if (size > in_.size()) throw StateError("the state ends too early");
        if (size == 0) return; // an empty container's data may be null
        std::memcpy(data, in_.data(), size);
        in_ = in_.subspan(size);
    }
    size_t length(size_t elementSize) {
        uint64_t n = 0;
        get(n);
        if (n > in_.size() / (elementSize ? elementSize : 1)) throw StateError("the state ends too early");
        return size_t(n);
    }

    template <PlainState T>
    void get(T& value) {
        bytes(&value, sizeof value);
    }
    template <PlainState T>
    void get(const std::span<T>& values) {
        if (length(sizeof(T)) != values.size()) throw StateError("a memory of another size in the state");
        bytes(values.data(), values.size_bytes());
    }
    template <PlainState T>
    void get(std::vector<T>& values) {
        values.resize(length(sizeof(T)));
        bytes(values.data(), values.size() * sizeof(T));
    }
    void get(std::string& text) {
        text.resize(length(1));
        bytes(text.data(), text.size());
    }
    template <class T>
    requires(!PlainState<T>) void get(std::vector<T>& parts) {
        parts.resize(length(1));
        for (T& part : parts) get(part);
    }
    template <PlainState T>
    void get(std::deque<T>& values) {
        values.resize(length(sizeof(T)));
        for (T& v : values) get(v);
    }
    template <HasState T>
    void get(T& part) {
        part.state(*this);
    }

    std::span<const uint8_t> in_;
};

} // namespace emu
