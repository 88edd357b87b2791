#pragma once

// The accessibility contract: the same cases against the fake tree and against real
// windows read through AT-SPI, so that what the application is tested on cannot drift
// from what it meets. Each backend offers the form "Rechnungsadresse" with the fields
// "Name", "Firma", "Straße" (placeholder "Musterstraße 1"), "PLZ", "Ort", "IBAN",
// "Steuernummer", "E-Mail", "Kennwort" (password) and "Bemerkungen" (multi-line), the
// focus on "Name" at the start.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/accessibility/Accessibility.h"

namespace textorra::contract {

class FormUnderTest {
 public:
  virtual ~FormUnderTest() = default;

  virtual platform::Accessibility& ax() = 0;
  virtual platform::AXElement application() = 0;

  // What the user does in the window; each returns once the window has done it.
  virtual void set(const std::string& field, const std::string& text) = 0;
  virtual void focus(const std::string& field) = 0;
  virtual void placeCaret(const std::string& field, int offset) = 0;
  // The field that has the keyboard focus, as the window itself knows it.
  virtual std::optional<std::string> focusedField() = 0;

  // Polls `condition` until it holds: real applications answer some reads a moment late.
  virtual bool eventually(const std::function<bool()>& condition) = 0;
};

struct FormKind {
  std::string name;
  std::function<std::unique_ptr<FormUnderTest>()> make;
};

}  // namespace textorra::contract
