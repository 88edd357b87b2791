if(TEXTORRA_SANITIZE)
  # -O1: the sanitised build is the one CI runs every tier on, so it should be quick, and
  # warnings that only the optimiser finds are errors there too.
  add_compile_options(-O1 -fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
