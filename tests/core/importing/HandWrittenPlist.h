#pragma once

// Binary property lists written byte by byte, for shapes libplist's own writer cannot
// make: nesting as deep as its writer's stack allows it not, or one object shared by many
// references.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace textorra::testing {

// `value` as `width` bytes, most significant first.
inline std::string bigEndian(std::uint64_t value, std::size_t width) {
  std::string bytes(width, '\0');
  for (std::size_t i = width; i > 0; --i) {
    bytes[i - 1] = static_cast<char>(value & 0xFF);
    value >>= 8;
  }
  return bytes;
}

// A reference to the object at `index`, as binaryPlist() writes references.
inline std::string ref(std::uint32_t index) {
  return bigEndian(index, 4);
}

// An array object of the references (at most 14).
inline std::string arrayOf(const std::vector<std::uint32_t>& elements) {
  std::string object(1, static_cast<char>(0xA0 | elements.size()));
  for (const std::uint32_t element : elements) {
    object += ref(element);
  }
  return object;
}

// A dictionary object: its keys' references, then its values' (at most 14 pairs).
inline std::string dictionaryOf(const std::vector<std::uint32_t>& keys,
                                const std::vector<std::uint32_t>& values) {
  std::string object(1, static_cast<char>(0xD0 | keys.size()));
  for (const std::uint32_t key : keys) {
    object += ref(key);
  }
  for (const std::uint32_t value : values) {
    object += ref(value);
  }
  return object;
}

// An ASCII string object (at most 14 characters).
inline std::string asciiString(std::string_view text) {
  return std::string(1, static_cast<char>(0x50 | text.size())) + std::string(text);
}

// A binary list of `objects`, each its marker and contents with 4-byte references; the
// first is the root.
inline std::string binaryPlist(const std::vector<std::string>& objects) {
  std::string bytes = "bplist00";
  std::vector<std::uint64_t> offsets;
  for (const auto& object : objects) {
    offsets.push_back(bytes.size());
    bytes += object;
  }
  const std::uint64_t table = bytes.size();
  for (const std::uint64_t offset : offsets) {
    bytes += bigEndian(offset, 4);
  }
  bytes += std::string(6, '\0') + '\x04' + '\x04';
  bytes += bigEndian(objects.size(), 8) + bigEndian(0, 8) + bigEndian(table, 8);
  return bytes;
}

// Objects [first, first + count) as arrays each holding the next, the last one empty.
inline void appendArrayChain(std::vector<std::string>& objects, std::size_t count) {
  const auto first = static_cast<std::uint32_t>(objects.size());
  for (std::uint32_t i = 0; i + 1 < count; ++i) {
    objects.push_back(arrayOf({first + i + 1}));
  }
  objects.push_back(arrayOf({}));
}

}  // namespace textorra::testing
