# Every target of ours links quillet_warnings.
add_library(quillet_warnings INTERFACE)
target_compile_options(quillet_warnings INTERFACE -Wall -Wextra -Wpedantic)
if(QUILLET_WERROR)
  target_compile_options(quillet_warnings INTERFACE -Werror)
endif()
