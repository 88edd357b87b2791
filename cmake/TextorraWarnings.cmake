# Warnings every target of the project compiles with; errors when
# TEXTORRA_WARNINGS_AS_ERRORS is on (CI).
add_library(textorra_warnings INTERFACE)
target_compile_options(textorra_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-qual -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations
  -Wsuggest-override)
if(TEXTORRA_WARNINGS_AS_ERRORS)
  target_compile_options(textorra_warnings INTERFACE -Werror)
endif()
