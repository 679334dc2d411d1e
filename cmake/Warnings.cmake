add_compile_options(-Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(KUVARI_WERROR)
  add_compile_options(-Werror)
endif()
if(KUVARI_SANITIZE)
  # Line tables are all a sanitizer report needs; full debug info costs a quarter of each compile.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
  add_link_options(-fsanitize=address,undefined)
endif()
# A unity source includes each .cpp, so GCC takes a .cpp's own anonymous-namespace types for a header's
# and warns that a type using them has several definitions; each .cpp still has one.
if(CMAKE_UNITY_BUILD)
  add_compile_options(-Wno-subobject-linkage)
endif()
