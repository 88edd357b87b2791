if(TEXTORRA_SANITIZE)
  # -O1: the sanitised build is the one CI runs every tier on, so it should be quick, and
  # warnings that only the optimiser finds are errors there too, except g++'s
  # maybe-uninitialized, which the sanitisers' instrumentation makes report std::variant's
  # storage falsely (clang, for the fuzz targets, has no such warning).
  add_compile_options(-O1 -fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined
                      $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_link_options(-fsanitize=address,undefined)
endif()
