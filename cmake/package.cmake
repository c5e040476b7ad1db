# The Debian package: `cpack -G DEB` in a build tree makes dud_VERSION_ARCH.deb,
# whose library dependencies dpkg-shlibdeps works out from the executables.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME dud)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The DUD developers")
set(CPACK_PACKAGE_CONTACT "${DUD_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Tolvar Beziers screen saver with its setup dialog")
set(CPACK_PACKAGE_DESCRIPTION
  "Symmetric Bezier curves whose colour trails flow through an animated\n\
235-colour palette, with an optional password and a setup dialog. Includes\n\
dud-hack, the same saver for XScreenSaver, xfce4-screensaver and\n\
xsecurelock, and dud-preview, which renders the saver without a display.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The Debian revision: the top entry of packaging/debian/changelog, shipped
# as changelog.Debian.gz, must carry the same.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not a library: the dialogs are laid out for this font, which nothing links.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver | xfce4-screensaver | xsecurelock")

include(CPack)
