/*
 * Derives integers and UUIDs from the bytes a random source supplies.
 */
#include "core/seams/RandomSource.h"

namespace textorra {

// The first byte becomes the most significant: six zero bytes followed by 1 and 2 give 258.
std::uint64_t RandomSource::nextUInt64() {
  std::array<std::uint8_t, 8> bytes{};
  fill(bytes);
  std::uint64_t value = 0;
  for (std::uint8_t byte : bytes) {
    value = (value << 8) | byte;
  }
  return value;
}

// Six bits are fixed, leaving 122 random; a byte 6 of 0xAB becomes 0x4B.
Uuid Uuid::random(RandomSource& source) {
  Uuid uuid;
  source.fill(uuid.bytes);
  uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);  // version 4
  uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
  return uuid;
}

std::string Uuid::string() const {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens precede these bytes: 32 digits plus 4 hyphens fill the reserved 36.
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      out += '-';
    }
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace textorra
