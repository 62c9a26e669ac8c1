# What `make install` puts where; the Debian package (debian/) installs the
# same with the program in games/.
include(GNUInstallDirs)

set(BRAKMOR_PROGRAM_DIR ${CMAKE_INSTALL_BINDIR} CACHE STRING
    "Where the program goes under the prefix (bin, or games as Debian puts games)")

install(TARGETS brakmor RUNTIME DESTINATION ${BRAKMOR_PROGRAM_DIR})
install(FILES share/sample/Brakmor.Cfg share/sample/DORINFO1.DEF
        DESTINATION ${CMAKE_INSTALL_DATADIR}/brakmor)
install(DIRECTORY share/recipes/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brakmor/recipes
        USE_SOURCE_PERMISSIONS)
install(FILES docs/recipes.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The node wrapper on the PATH too, so that a board's command line stays short,
# and the sysop's console client on every sysop's PATH (root's has no games/).
install(PROGRAMS share/recipes/brakmor-node.sh DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME brakmor-node)
install(TARGETS brakmor-console RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page names the files of the /usr/local prefix, which keeps it
# readable in the source tree; the installed one names the prefix's own.
install(CODE "
  set(BRAKMOR_MANUAL_SOURCE \"${PROJECT_SOURCE_DIR}/man/brakmor.6\")
  set(BRAKMOR_MANUAL_TARGET \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/man6/brakmor.6\")
  set(BRAKMOR_PROGRAM_PATH \"\${CMAKE_INSTALL_PREFIX}/${BRAKMOR_PROGRAM_DIR}/brakmor\")
  set(BRAKMOR_BIN_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(BRAKMOR_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  include(\"${PROJECT_SOURCE_DIR}/cmake/install_manual.cmake\")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${BRAKMOR_MANUAL_TARGET}\" \"\${manual_dir}/brakmor-node.6\"
    \"\${manual_dir}/brakmor-console.6\")
")
