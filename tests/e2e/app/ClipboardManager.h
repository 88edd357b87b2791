#pragma once

// A clipboard manager of the kind desktops run, on an X connection of its own: it holds
// the CLIPBOARD_MANAGER selection, and when a program that owns the clipboard ends and asks
// it to save the content (SAVE_TARGETS), it keeps the text the program still offered.
// Also reads the clipboard's text directly. Xlib stays in the .cpp file: its macros collide
// with GoogleTest's names.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace textorra::e2e {

class ClipboardManager {
 public:
  ClipboardManager();
  ~ClipboardManager();
  ClipboardManager(const ClipboardManager&) = delete;
  ClipboardManager& operator=(const ClipboardManager&) = delete;

  // Takes the CLIPBOARD_MANAGER selection; false when the server refused.
  bool start();
  // The clipboard's text (UTF-8) as its owner answers now; none without an owner, text or
  // answer within `bound`.
  std::optional<std::string> clipboardText(std::chrono::milliseconds bound);
  // Waits, at most `bound`, for an ending owner's request to save the clipboard, keeps its
  // text and confirms; the kept text, none when no request came.
  std::optional<std::string> saveWhenAsked(std::chrono::milliseconds bound);

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace textorra::e2e
