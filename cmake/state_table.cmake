# The README's program-wide state table, held to the product libraries'
# writable symbols: every layer's library (cmake/layers.cmake) is read.
brakmor_layer_targets(BRAKMOR_STATE_LIBRARIES)

# Writes the built archives' paths, one a line, to out at generate time.
function(brakmor_state_libraries_write out)
  set(paths "")
  foreach(library IN LISTS BRAKMOR_STATE_LIBRARIES)
    string(APPEND paths "$<TARGET_FILE:${library}>\n")
  endforeach()
  file(GENERATE OUTPUT ${out} CONTENT "${paths}")
endfunction()
