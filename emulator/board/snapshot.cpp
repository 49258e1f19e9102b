/*
 * Wraps a block of state bytes in a fixed header and, on the way back, checks that header before
 * handing out the state behind it. The image hash and the check over the state come from the same
 * hash function.
 */
#include "board/snapshot.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace emu {

namespace {
constexpr std::array<char, 8> kMagic = {'C', 'E', 'M', 'U', 'S', 'N', 'A', 'P'};

struct Header {
    std::array<char, 8> magic;
    uint32_t version;
    uint32_t reserved;
    uint64_t image;
    uint64_t size;
    uint64_t check;
};
// The fields add up to 8 + 4 + 4 + 8 + 8 + 8 = 40 bytes without padding, so copying the struct as
// raw bytes writes nothing indeterminate into the file.
static_assert(sizeof(Header) == 40 && std::has_unique_object_representations_v<Header>);

uint64_t fnv1a(std::span<const uint8_t> bytes) {
    uint64_t hash = 0xcbf29ce484222325;
    for (uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3;
    return hash;
}
} // namespace

uint64_t imageHash(std::span<const uint8_t> flash) { return fnv1a(flash); }

std::vector<uint8_t> sealSnapshot(uint64_t image, std::span<const uint8_t> state) {
    const Header header{kMagic, kSnapshotVersion, 0, image, state.size(), fnv1a(state)};
    std::vector<uint8_t> file(sizeof header + state.size());
    std::memcpy(file.data(), &header, sizeof header);
    std::copy(state.begin(), state.end(), file.begin() + sizeof header);
    return file;
}

// The span returned points into `file`, which must outlive it. The version is checked before the
// fields after it are relied on, and the size before the hash, so truncation gets its own message.
std::span<const uint8_t> openSnapshot(std::span<const uint8_t> file, uint64_t image) {
    Header header;
    if (file.size() < sizeof header) throw StateError("not a snapshot (too short for its header)");
    std::memcpy(&header, file.data(), sizeof header);
    if (header.magic != kMagic) throw StateError("not a snapshot");
    if (header.version != kSnapshotVersion)
        throw StateError("a snapshot of format version " + std::to_string(header.version) +
                         ", this emulator reads version " + std::to_string(kSnapshotVersion));
    if (header.image != image) throw StateError("a snapshot of another image");
    const std::span<const uint8_t> state = file.subspan(sizeof header);
    if (state.size() < header.size) throw StateError("the snapshot is cut short");
    if (state.size() > header.size) throw StateError("the snapshot has bytes after its end");
    if (fnv1a(state) != header.check) throw StateError("the snapshot is damaged (its check does not match)");
    return state;
}

} // namespace emu
