# What `make install` puts where, and the Debian package `make deb` builds
# from the same rules.
include(GNUInstallDirs)

install(TARGETS brakmor brakmor-console RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES man/brakmor.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES share/sample/Brakmor.Cfg share/sample/DORINFO1.DEF
        DESTINATION ${CMAKE_INSTALL_DATADIR}/brakmor)
install(DIRECTORY share/recipes/ DESTINATION ${CMAKE_INSTALL_DATADIR}/brakmor/recipes
        USE_SOURCE_PERMISSIONS)
# The node wrapper on the PATH too, so that a board's command line stays short.
install(PROGRAMS share/recipes/brakmor-node.sh DESTINATION ${CMAKE_INSTALL_BINDIR}
        RENAME brakmor-node)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME brakmor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shooting-gallery door game for bulletin-board systems")
set(CPACK_PACKAGE_DESCRIPTION
    "Brakmor is a door game for bulletin-board systems: a shooting gallery played\nfor on-line time. The board starts it for one caller with the directory of\nthe caller's DORINFO1.DEF drop file.")
set(CPACK_PACKAGE_CONTACT "Brakmor maintainers <brakmor@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies are the shared libraries the binary really links, as
# dpkg-shlibdeps (from dpkg-dev) finds them. The static door links none, and
# still reads the C library's name-service files for a `tcp:` line's host.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(BRAKMOR_STATIC_DOOR)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS libc6)
endif()
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
include(CPack)
