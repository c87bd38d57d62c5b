# What `cmake --install` puts in place, and the Debian package CPack makes of it.
include(GNUInstallDirs)
install(TARGETS input-helper RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian ships manual pages compressed; -n keeps the time stamp out, so builds are reproducible.
set(manPage ${CMAKE_CURRENT_BINARY_DIR}/input-helper.1.gz)
add_custom_command(OUTPUT ${manPage}
  COMMAND gzip -9nc ${CMAKE_CURRENT_SOURCE_DIR}/doc/input-helper.1 > ${manPage}
  DEPENDS doc/input-helper.1)
add_custom_target(man_page ALL DEPENDS ${manPage})
install(FILES ${manPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Mac ships its signed binary on its own (.github/workflows/release.yml).
if(APPLE)
  return()
endif()
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME input-helper)
set(CPACK_PACKAGE_CONTACT "input-helper developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Synthetic pointer and keyboard input and application lookup for a parent application")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The dependencies are the packages of the shared libraries the binary links, as dpkg-shlibdeps
# finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
