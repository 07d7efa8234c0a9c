# Linked by every target of ours; empty unless QUILLET_SANITIZE is on.
add_library(quillet_sanitizers INTERFACE)
if(QUILLET_SANITIZE)
  set(_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(quillet_sanitizers INTERFACE ${_san})
  target_link_options(quillet_sanitizers INTERFACE ${_san})
endif()

# One line for "a target of ours": warnings plus sanitizers.
function(quillet_target target)
  target_link_libraries(${target} PRIVATE quillet_warnings quillet_sanitizers)
endfunction()
