/*
 * Checks the order in which readingOrder returns elements, given the containers they sit in and
 * their frames. Each case lists named elements in document order beside the names expected after
 * ordering. namesInOrder strips the names, hands the bare placements to the function under test
 * and turns the returned indices back into names, so a failure prints readable labels.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/forms/ReadingOrder.h"

namespace textorra::app {
namespace {

struct Named {
  std::string name;
  // Starts with the path of node numbers from the outer container down to the element, then its
  // optional frame: {{2, 10}, ...} is element 10 in container 2.
  PlacedElement placed;
};

// A 200 × 24 field at (x, y).
std::optional<Rect> at(double x, double y, double height = 24) {
  return Rect{x, y, 200, height};
}

std::vector<std::string> namesInOrder(const std::vector<Named>& elements) {
  std::vector<PlacedElement> placed;
  for (const Named& element : elements) {
    placed.push_back(element.placed);
  }
  std::vector<std::string> names;
  // The result holds indices into the input, so placed must keep the order of elements; at()
  // throws on an index out of range.
  for (const std::size_t i : readingOrder(placed)) {
    names.push_back(elements.at(i).name);
  }
  return names;
}

// Fields that overlap vertically can share a row: one 80 high at y 100 spans 100 to 180, one at y
// 120 spans 120 to 144, so x 100 comes before x 320 although its top edge is lower.
TEST(ReadingOrder, ReadsEachContainerTopToBottomAndEachRowLeftToRight) {
  struct Case {
    const char* name;
    std::vector<Named> elements;  // in document order
    std::vector<std::string> expected;
  };
  // Node numbers: 1-9 containers, 10 and up the elements.
  const std::vector<Case> cases = {
      {"a grid that lists its children in reverse, two fields in one row",
       {{"Steuernummer", {{10}, at(100, 200)}},
        {"Ort", {{11}, at(320, 130)}},
        {"PLZ", {{12}, at(100, 130)}},
        {"Straße", {{13}, at(100, 90)}},
        {"Name", {{14}, at(100, 50)}}},
       {"Name", "Straße", "PLZ", "Ort", "Steuernummer"}},
      {"a row of fields of different heights, the first of them the tallest",
       {{"Bemerkungen", {{10}, at(320, 100, 80)}}, {"PLZ", {{11}, at(100, 120)}}},
       {"PLZ", "Bemerkungen"}},
      {"rows of their own, listed in reverse",
       {{"Ort", {{2, 10}, at(100, 90)}},
        {"PLZ", {{1, 11}, at(100, 50)}},
        {"Hausnummer", {{1, 12}, at(320, 50)}}},
       {"PLZ", "Hausnummer", "Ort"}},
      {"two columns of different lengths: each column is read to its end",
       {{"Lieferung Name", {{2, 10}, at(320, 20)}},
        {"Lieferung Ort", {{2, 11}, at(320, 60)}},
        {"Rechnung Name", {{1, 12}, at(100, 20)}},
        {"Rechnung Straße", {{1, 13}, at(100, 60)}},
        {"Rechnung Ort", {{1, 14}, at(100, 100)}}},
       {"Rechnung Name", "Rechnung Straße", "Rechnung Ort", "Lieferung Name", "Lieferung Ort"}},
      {"a part without any frame keeps its container in document order",
       {{"unten", {{10}, at(100, 200)}},
        {"ohne Rahmen", {{11}, std::nullopt}},
        {"oben", {{12}, at(100, 20)}}},
       {"unten", "ohne Rahmen", "oben"}},
      {"an element without a frame rides with the frames beside it",
       {{"Ort", {{2, 10}, at(100, 90)}},
        {"ohne Rahmen", {{2, 11}, std::nullopt}},
        {"Name", {{1, 12}, at(100, 50)}}},
       {"Name", "Ort", "ohne Rahmen"}},
      {"an element comes before the elements inside it",
       {{"innen", {{10, 11}, at(100, 10)}}, {"Gruppe", {{10}, at(100, 50)}}},
       {"Gruppe", "innen"}},
      {"elements in the same place keep document order",
       {{"erstes", {{10}, at(100, 50)}}, {"zweites", {{11}, at(100, 50)}}},
       {"erstes", "zweites"}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(namesInOrder(c.elements), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace textorra::app
