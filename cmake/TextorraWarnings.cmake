# Warnings every target of the project compiles with; errors when
# TEXTORRA_WARNINGS_AS_ERRORS is on (CI).
add_library(textorra_warnings INTERFACE)
target_compile_options(textorra_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
  -Wcast-qual -Wformat=2 -Wimplicit-fallthrough -Wmissing-declarations
  -Wsuggest-override)
# g++ 12 with optimisation reports joined std::strings (`string + "literal"` inlined from
# libstdc++) as out of bounds, overflowing or overlapping, known false reports; the
# sanitiser build checks bounds when the code runs.
set(textorra_optimised_gcc "$<AND:$<CXX_COMPILER_ID:GNU>,$<NOT:$<CONFIG:Debug>>>")
target_compile_options(textorra_warnings INTERFACE
  "$<${textorra_optimised_gcc}:-Wno-array-bounds;-Wno-stringop-overflow;-Wno-stringop-overread;-Wno-restrict>")
if(TEXTORRA_WARNINGS_AS_ERRORS)
  target_compile_options(textorra_warnings INTERFACE -Werror)
endif()
