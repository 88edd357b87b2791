#pragma once

// The text around a focused field that tells what it is for: the field's own text around
// the caret, then the static texts and headings of up to three ancestors.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/context/AttributeReader.h"
#include "core/seams/Clock.h"

namespace textorra::app {

class NearbyText {
 public:
  // Time a read may spend on collecting nearby text, counted from its start.
  static constexpr double budgetSeconds = 0.15;
  static constexpr int mostAncestors = 3;
  static constexpr int deepestLevel = 3;
  static constexpr int mostVisited = 80;
  // Characters before and after the caret taken from the field's own text.
  static constexpr std::int64_t aroundCaret = 250;
  // A field with more characters is read only around its caret, never whole.
  static constexpr std::int64_t largeField = 5000;

  // `started`: the read's start on `clock`.
  NearbyText(AttributeReader& reader, const Clock& clock, double started);

  // The collected texts without repeats, joined by " · ", at most 500 characters.
  std::optional<std::string> around(const platform::AXElement& focused);

  // The field's text from 250 characters before the caret to 250 after it (offsets in
  // characters as the accessibility interface counts them: code points).
  std::optional<std::string> fieldTextAroundCursor(const platform::AXElement& field);

 private:
  // Elements visited per depth by one ancestor's walk.
  using Counts = std::array<int, deepestLevel + 1>;

  void collectTexts(const platform::AXElement& element, int depth, Counts& counts);
  // The same for an element whose role and children (and, for a static text, its text)
  // were read already.
  void collectRead(const platform::AXElement& element, const AttributeValues& values,
                   const std::optional<std::string>* text, int depth, Counts& counts);
  bool mayVisit(int depth) const;
  bool timeIsUp() const;
  // Whether the walks stop: the time is up, unless everything they need was listed at once.
  bool overBudget() const;
  // Whether another request may go to the application: only within the time.
  bool mayAsk() const;

  // Reads the subtree of an ancestor ahead of its walk, level by level: each level is one
  // request for the roles and children, and one for the texts, instead of one or two per
  // element. The walk then takes what it needs from there and asks only for the rest.
  // `withParent`: the root's parent is asked for too, as the next ancestor.
  void readAhead(const platform::AXElement& root, bool withParent);
  // Reads the ancestors, then the outermost one's subtree with every text the walks over
  // them may collect, in a few requests where the application lists a subtree at once;
  // false where it cannot.
  bool readAncestorsAhead();
  std::optional<platform::AXElement> parentOf(const platform::AXElement& element);
  std::vector<AttributeValues> valuesOf(const std::vector<platform::AXElement>& elements);
  std::vector<std::optional<std::string>> textsOf(const std::vector<platform::AXElement>& elements);

  struct ReadAhead {
    platform::AXElement element;
    AttributeValues values;
    // Read for static texts and headings only.
    std::optional<std::optional<std::string>> text;
  };
  const ReadAhead* readAheadOf(const platform::AXElement& element) const;

  AttributeReader& reader_;
  const Clock& clock_;
  double started_;
  int visited_ = 0;
  std::vector<std::string> parts_;
  // The ancestor walked before and what its walk visited: each ancestor contains the one
  // before, whose texts are known already.
  std::optional<platform::AXElement> previous_;
  Counts previousCounts_{};
  // The current ancestor's subtree as read ahead, or the outermost ancestor's, read once
  // for all three.
  std::vector<ReadAhead> readAhead_;
  // The focused field's ancestors as read ahead, innermost first; whether the last one
  // has no parent.
  std::vector<platform::AXElement> ancestors_;
  bool ancestorsEnd_ = false;
  // The ancestors' subtree was listed at once, with every text the walks collect.
  bool fromListing_ = false;
  // The focused field's parent, read with its caret.
  std::optional<platform::AXElement> focusedParent_;
};

}  // namespace textorra::app
