#pragma once

// Include only in .cpp files and after any Qt header (Xlib's macros).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace textorra::platform::x11 {

struct XFreeDeleter {
  void operator()(void* data) const { XFree(data); }
};
// Memory that Xlib hands out and XFree releases.
template <typename T>
using XPointer = std::unique_ptr<T, XFreeDeleter>;

Atom atom(Display* display, const char* name);

// Properties of a window; none when it is missing, of another type, or the window is gone.
std::optional<std::vector<unsigned long>> cardinals(Display* display, Window window, Atom property,
                                                    Atom type);
std::optional<std::string> text(Display* display, Window window, Atom property);
// The class part of WM_CLASS.
std::optional<std::string> windowClass(Display* display, Window window);

}  // namespace textorra::platform::x11
