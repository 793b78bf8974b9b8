// SPDX-License-Identifier: MIT
// The keys in the bytes a terminal sends do not depend on how its reads cut
// the stream: decoded whole, byte by byte, or in the pieces the input chooses,
// the same bytes give the same keys, each a key text the program takes.
//
// The input: its first byte's low four bits count the piece lengths that
// follow (each byte's low four bits, 0 for a read that brought nothing),
// used in turn until the stream ends; the rest is the stream.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "fuzz_input.hpp"
#include "keys/terminal_keys.hpp"

namespace {

using Keys = std::deque<dalmoret::Text>;

// The stream decoded in pieces of `lengths` in turn (every byte at once when
// there are none; at least one must be above 0), then flushed as the wait for
// a sequence's rest would.
Keys keysInPieces(std::string_view stream, const std::vector<std::size_t>& lengths) {
  dalmoret::KeyDecoder decoder;
  Keys keys;
  std::size_t next = 0;
  while (!stream.empty()) {
    const std::size_t length = lengths.empty() ? stream.size() : lengths[next++ % lengths.size()];
    const std::string_view piece = stream.substr(0, length);
    dalmoret::decodeKeyBytes(decoder, piece, keys);
    stream.remove_prefix(piece.size());
  }
  dalmoret::flushPendingKeys(decoder, keys);
  dalmoret::fuzz::require(!dalmoret::hasPendingBytes(decoder), "a flush leaves nothing pending");
  return keys;
}

bool isKeyText(const dalmoret::Text& key) {
  return key.size() == 1 || (key.size() == 2 && key[0] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t lengthCount = std::min<std::size_t>(data[0] & 0x0fU, size - 1);
  std::vector<std::size_t> lengths;
  for (std::size_t index = 1; index <= lengthCount; ++index) lengths.push_back(data[index] & 0x0fU);
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1 + lengthCount,
                                size - 1 - lengthCount);

  const Keys whole = keysInPieces(stream, {});
  for (const dalmoret::Text& key : whole) {
    dalmoret::fuzz::require(isKeyText(key), "every key is a character or 0 and a scan code");
  }
  dalmoret::fuzz::require(keysInPieces(stream, {1}) == whole, "byte by byte, the same keys");
  bool anyLength = false;
  for (const std::size_t length : lengths) anyLength = anyLength || length > 0;
  if (anyLength) {
    dalmoret::fuzz::require(keysInPieces(stream, lengths) == whole, "in pieces, the same keys");
  }
  return 0;
}
