#include "core/importing/PlistBounds.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace textorra::plist {
namespace {

// What libplist takes for a binary list; anything else it reads as XML.
constexpr std::string_view kBinaryMagic = "bplist00";

// ---- Binary lists ----

constexpr std::size_t kTrailerSize = 32;

std::optional<std::uint64_t> bigEndian(std::string_view bytes, std::uint64_t at,
                                       std::uint64_t width) {
  if (width == 0 || width > 8 || at > bytes.size() || bytes.size() - at < width) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  for (std::uint64_t i = 0; i < width; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

struct BinaryObject {
  bool container = false;                 // an array, set or dictionary
  std::vector<std::uint64_t> references;  // a dictionary's keys, then its values
};

// The objects of a binary list as its trailer and offset table describe them.
class ObjectTable {
 public:
  // Absent when the trailer does not describe a table inside `bytes`.
  static std::optional<ObjectTable> read(std::string_view bytes) {
    if (bytes.size() < kBinaryMagic.size() + kTrailerSize) {
      return std::nullopt;
    }
    const std::size_t trailer = bytes.size() - kTrailerSize;
    ObjectTable table(bytes);
    table.offsetWidth_ = static_cast<unsigned char>(bytes[trailer + 6]);
    table.referenceWidth_ = static_cast<unsigned char>(bytes[trailer + 7]);
    table.count_ = *bigEndian(bytes, trailer + 8, 8);
    table.root_ = *bigEndian(bytes, trailer + 16, 8);
    table.tableAt_ = *bigEndian(bytes, trailer + 24, 8);
    const bool valid = table.offsetWidth_ >= 1 && table.offsetWidth_ <= 8 &&
                       table.referenceWidth_ >= 1 && table.referenceWidth_ <= 8 &&
                       table.root_ < table.count_ && table.tableAt_ >= kBinaryMagic.size() &&
                       table.tableAt_ <= trailer &&
                       table.count_ <= (trailer - table.tableAt_) / table.offsetWidth_;
    return valid ? std::optional(table) : std::nullopt;
  }

  std::uint64_t count() const { return count_; }
  std::uint64_t root() const { return root_; }

  // Absent when the object or the references it holds lie outside the objects, which stand
  // between the header and the offset table.
  std::optional<BinaryObject> object(std::uint64_t index) const {
    const std::string_view objects = bytes_.substr(0, tableAt_);
    const auto at = bigEndian(bytes_, tableAt_ + index * offsetWidth_, offsetWidth_);
    if (!at || *at < kBinaryMagic.size() || *at >= objects.size()) {
      return std::nullopt;
    }
    const auto marker = static_cast<unsigned char>(objects[*at]);
    const unsigned kind = marker >> 4;
    BinaryObject object;
    object.container = kind == 0xA || kind == 0xB || kind == 0xC || kind == 0xD;
    if (!object.container) {
      return object;
    }
    std::uint64_t count = marker & 0xF;
    std::uint64_t next = *at + 1;
    if (count == 0xF) {
      // The count follows as an integer object of 1, 2, 4 or 8 bytes.
      if (next >= objects.size()) {
        return std::nullopt;
      }
      const auto countMarker = static_cast<unsigned char>(objects[next]);
      const std::uint64_t width = std::uint64_t{1} << (countMarker & 0xF);
      const auto written = bigEndian(objects, next + 1, width);
      if ((countMarker >> 4) != 0x1 || !written) {
        return std::nullopt;
      }
      count = *written;
      next += 1 + width;
    }
    if (count > objects.size()) {
      return std::nullopt;
    }
    const std::uint64_t references = kind == 0xD ? 2 * count : count;
    if (next > objects.size() || references > (objects.size() - next) / referenceWidth_) {
      return std::nullopt;
    }
    object.references.reserve(references);
    for (std::uint64_t i = 0; i < references; ++i) {
      const auto reference = *bigEndian(objects, next + i * referenceWidth_, referenceWidth_);
      if (reference >= count_) {
        return std::nullopt;
      }
      object.references.push_back(reference);
    }
    return object;
  }

 private:
  explicit ObjectTable(std::string_view bytes) : bytes_(bytes) {}

  std::string_view bytes_;
  std::uint64_t offsetWidth_ = 0;
  std::uint64_t referenceWidth_ = 0;
  std::uint64_t count_ = 0;
  std::uint64_t root_ = 0;
  std::uint64_t tableAt_ = 0;
};

// Follows the references from the root as libplist does, one path at a time, and measures
// each container once: a container met again adds what it unfolds into without being
// walked again.
bool binaryWithinBounds(std::string_view bytes, std::size_t deepest) {
  const auto table = ObjectTable::read(bytes);
  if (!table) {
    return false;
  }
  const std::uint64_t mostNodes = bytes.size();

  struct Measure {
    std::uint64_t nodes = 0;
    std::size_t levels = 0;
  };
  std::unordered_map<std::uint64_t, Measure> measured;  // containers only
  struct Frame {
    std::uint64_t index;
    std::vector<std::uint64_t> references;
    std::size_t next = 0;
    std::uint64_t nodes = 1;
    std::size_t levelsBelow = 0;
  };
  std::vector<Frame> path;

  const auto root = table->object(table->root());
  if (!root) {
    return false;
  }
  if (!root->container) {
    return true;
  }
  if (deepest == 0) {
    return false;
  }
  path.push_back(Frame{table->root(), root->references});
  const auto onPath = [&](std::uint64_t index) {
    return std::any_of(path.begin(), path.end(),
                       [index](const Frame& frame) { return frame.index == index; });
  };

  // Adds a measured child to the container at the end of the path.
  const auto addToParent = [&](const Measure& child) {
    Frame& parent = path.back();
    parent.nodes += child.nodes;
    parent.levelsBelow = std::max(parent.levelsBelow, child.levels);
    return parent.nodes <= mostNodes;
  };

  while (!path.empty()) {
    Frame& frame = path.back();
    if (frame.next == frame.references.size()) {
      const Measure done{frame.nodes, frame.levelsBelow + 1};
      measured.insert_or_assign(frame.index, done);
      path.pop_back();
      if (!path.empty() && !addToParent(done)) {
        return false;
      }
      continue;
    }
    const std::uint64_t child = frame.references[frame.next++];
    if (onPath(child)) {
      return false;  // a cycle
    }
    // The child's own level is one below the path's.
    if (const auto known = measured.find(child); known != measured.end()) {
      if (path.size() + known->second.levels > deepest || !addToParent(known->second)) {
        return false;
      }
      continue;
    }
    auto object = table->object(child);
    if (!object) {
      return false;
    }
    if (!object->container) {
      if (!addToParent(Measure{1, 0})) {
        return false;
      }
      continue;
    }
    if (path.size() >= deepest) {
      return false;
    }
    path.push_back(Frame{child, std::move(object->references)});
  }
  return true;
}

// ---- XML lists ----

constexpr std::array<std::string_view, 2> kContainerTags = {"array", "dict"};

bool startsAt(std::string_view text, std::size_t at, std::string_view prefix) {
  return at <= text.size() && text.substr(at).starts_with(prefix);
}

// "<array…" or "<dict…" at `at` that is not an empty element ("<array/>"). Tags that merely
// begin with those names count as well: libplist refuses them, and counting them only
// refuses sooner.
bool opensContainer(std::string_view text, std::size_t at) {
  const bool named = std::any_of(kContainerTags.begin(), kContainerTags.end(),
                                 [&](std::string_view tag) { return startsAt(text, at + 1, tag); });
  if (!named) {
    return false;
  }
  const std::size_t end = text.find_first_of("<>", at + 1);
  const bool empty = end != std::string_view::npos && text[end] == '>' && text[end - 1] == '/';
  return !empty;
}

// "</array>" or "</dict>", possibly with blanks before the ">".
bool closesContainer(std::string_view text, std::size_t at) {
  return std::any_of(kContainerTags.begin(), kContainerTags.end(), [&](std::string_view tag) {
    const std::size_t after = at + 2 + tag.size();
    return startsAt(text, at, "</") && startsAt(text, at + 2, tag) && after < text.size() &&
           std::string_view(" \t\r\n>").find(text[after]) != std::string_view::npos;
  });
}

// The end of a stretch starting at `at` whose markup libplist does not read: a comment, a
// CDATA section, a processing instruction or the document type. Absent when none starts
// there; the end of the text when it is not closed.
std::optional<std::size_t> endOfUnread(std::string_view text, std::size_t at) {
  const auto after = [&](std::string_view closing, std::size_t from) {
    const std::size_t found = text.find(closing, from);
    return found == std::string_view::npos ? text.size() : found + closing.size();
  };
  if (startsAt(text, at, "<!--")) {
    return after("-->", at + 4);
  }
  if (startsAt(text, at, "<![CDATA[")) {
    return after("]]>", at + 9);
  }
  if (startsAt(text, at, "<?")) {
    return after("?>", at + 2);
  }
  if (startsAt(text, at, "<!DOCTYPE")) {
    const std::size_t bracket = text.find('[', at);
    const std::size_t close = text.find('>', at);
    return bracket < close ? after("]>", bracket) : after(">", at);
  }
  return std::nullopt;
}

// Counts the levels of the markup as libplist reads it. A level opened inside a stretch it
// does not read counts all the same and stays counted, while a closing tag there does not
// count: should libplist read the stretch after all, the count is only too high.
bool xmlWithinBounds(std::string_view text, std::size_t deepest) {
  std::size_t depth = 0;
  const auto open = [&] { return ++depth <= deepest; };
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    if (const auto end = endOfUnread(text, at)) {
      for (std::size_t inner = text.find('<', at + 1); inner < *end;
           inner = text.find('<', inner + 1)) {
        if (opensContainer(text, inner) && !open()) {
          return false;
        }
      }
      at = *end - 1;
    } else if (opensContainer(text, at)) {
      if (!open()) {
        return false;
      }
    } else if (closesContainer(text, at) && depth > 0) {
      --depth;
    }
  }
  return true;
}

}  // namespace

bool readsWithinBounds(std::string_view bytes, std::size_t deepest) {
  if (bytes.starts_with(kBinaryMagic)) {
    return binaryWithinBounds(bytes, deepest);
  }
  return xmlWithinBounds(bytes, deepest);
}

}  // namespace textorra::plist
