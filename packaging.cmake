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
# Debian's machine-readable copyright file, naming the licence the whole tree is under.
set(copyright ${CMAKE_CURRENT_BINARY_DIR}/copyright)
file(READ ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE licenceText)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" licenceBody "${licenceText}")
string(REGEX REPLACE "\n\n" "\n.\n" licenceBody "${licenceBody}")
string(REGEX REPLACE "\n([^\n])" "\n \\1" licenceBody " ${licenceBody}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licenceText}")
file(WRITE ${copyright}
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: input-helper\n\n"
  "Files: *\nCopyright: ${CMAKE_MATCH_1}\nLicense: Expat\n${licenceBody}")
install(FILES ${copyright} DESTINATION ${CMAKE_INSTALL_DOCDIR})

# KWin lists its fake input only to a client whose executable an installed desktop entry names
# with the interface: the entry names the installed helper, and shows in no menu. Written at
# install time, when the prefix is the one the helper goes to (the package's /usr under CPack).
install(CODE [[
  set(entry "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications/input-helper.desktop")
  file(WRITE "${entry}"
    "[Desktop Entry]\nType=Application\nName=input-helper\n"
    "Comment=Posts the input its parent application asks for\n"
    "Exec=${CMAKE_INSTALL_PREFIX}/bin/input-helper\nNoDisplay=true\n"
    "X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n")
  message(STATUS "Installing: ${entry}")
]])

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME input-helper)
set(CPACK_PACKAGE_CONTACT "input-helper developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Synthetic pointer and keyboard input and application lookup for a parent application")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
# The dependencies are the packages of the shared libraries the binary links, as dpkg-shlibdeps
# finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
