# Writes the manual page with the installed paths in place of the /usr/local
# ones it is written with. Set by cmake/install.cmake: BRAKMOR_MANUAL_SOURCE,
# BRAKMOR_MANUAL_TARGET, BRAKMOR_PROGRAM_PATH, BRAKMOR_BIN_DIR, BRAKMOR_DATA_DIR.
file(READ "${BRAKMOR_MANUAL_SOURCE}" manual)
# The program first: it may move to games/ while the wrapper stays in bin/.
string(REGEX REPLACE "/usr/local/bin/brakmor([^-\\\\])" "${BRAKMOR_PROGRAM_PATH}\\1" manual "${manual}")
string(REPLACE "/usr/local/bin/" "${BRAKMOR_BIN_DIR}/" manual "${manual}")
string(REPLACE "/usr/local/share/" "${BRAKMOR_DATA_DIR}/" manual "${manual}")
message(STATUS "Installing: ${BRAKMOR_MANUAL_TARGET}")
file(WRITE "${BRAKMOR_MANUAL_TARGET}" "${manual}")
# The node wrapper's page and the console's are the door's, which describes
# them.
get_filename_component(manual_dir "${BRAKMOR_MANUAL_TARGET}" DIRECTORY)
foreach(page brakmor-node.6 brakmor-console.6)
  message(STATUS "Installing: ${manual_dir}/${page}")
  file(CREATE_LINK brakmor.6 "${manual_dir}/${page}" SYMBOLIC)
endforeach()
