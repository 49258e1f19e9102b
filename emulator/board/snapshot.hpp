#pragma once
#include "core/machine_state.hpp"
#include "board/board.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace emu {

// A machine snapshot as a file's bytes: a header, then the board's state
// followed by the parts its front end adds (the session's schedule, a sound
// follower). The header holds
//   magic      8 bytes "CEMUSNAP"
//   version    u32, kSnapshotVersion
//   reserved   u32, 0
//   image      u64, imageHash() of the flash the image loaded
//   size       u64, bytes of state after the header
//   check      u64, FNV-1a of those bytes
// all little-endian. The state's layout is the parts' field lists in order
// (see machine_state.hpp); any change of a list is a new version.
constexpr uint32_t kSnapshotVersion = 2;

// What ties a snapshot to its image: a hash of the flash as loaded, before
// the program runs.
uint64_t imageHash(std::span<const uint8_t> flash);

// The board's state, then each part's, with the header.
template <class... Parts>
std::vector<uint8_t> takeSnapshot(Board& board, Parts&... parts);

// Puts the board and the parts back into the state of a snapshot taken with
// the same parts. Throws StateError, one line, when the bytes are not a
// snapshot, are of another version or another image, or are cut short or
// damaged; those are found before anything is touched.
template <class... Parts>
void restoreSnapshot(Board& board, std::span<const uint8_t> file, Parts&... parts);

// The header's side of the two above.
std::vector<uint8_t> sealSnapshot(uint64_t image, std::span<const uint8_t> state);
std::span<const uint8_t> openSnapshot(std::span<const uint8_t> file, uint64_t image);

template <class... Parts>
std::vector<uint8_t> takeSnapshot(Board& board, Parts&... parts) {
    std::vector<uint8_t> state;
    StateWriter out(state);
    out(board, parts...);
    return sealSnapshot(board.imageHash(), state);
}

template <class... Parts>
void restoreSnapshot(Board& board, std::span<const uint8_t> file, Parts&... parts) {
    StateReader in(openSnapshot(file, board.imageHash()));
    in(board, parts...);
    if (!in.atEnd()) throw StateError("the snapshot holds more than this machine has");
}

} // namespace emu
