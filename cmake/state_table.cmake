# The README's program-wide state table, held to the product libraries'
# writable symbols. A new library joins the check by its target's name here.
set(BRAKMOR_STATE_LIBRARIES common screen line door_files console game door)

# Writes the built archives' paths, one a line, to out at generate time.
function(brakmor_state_libraries_write out)
  set(paths "")
  foreach(library IN LISTS BRAKMOR_STATE_LIBRARIES)
    string(APPEND paths "$<TARGET_FILE:${library}>\n")
  endforeach()
  file(GENERATE OUTPUT ${out} CONTENT "${paths}")
endfunction()
