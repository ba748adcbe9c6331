# The Debian packages, made with `cpack -G DEB` in the build folder (see
# scripts/package.sh): vorlane-cli (the command line, without Qt, and the
# files both programs share) and vorlane (the window, which depends on
# vorlane-cli). Together they hold exactly what `cmake --install` installs.
set(CPACK_PACKAGE_NAME vorlane)
set(CPACK_PACKAGE_VENDOR "Vorlane developers")
set(CPACK_PACKAGE_CONTACT "${VORLANE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(about_kits
  "Vorlane trims an install kit before it goes out to many desktops: it lists\n"
  "the optional installfeatures of the kit and removes the chosen ones from the\n"
  "update-site archive and the install manifest, keeping the previous archive\n"
  "and manifest as backups.\n")
# The first line of each is the package's synopsis.
string(JOIN "" CPACK_DEBIAN_CLI_DESCRIPTION
  "remove optional installfeatures from an install kit (command line)\n" ${about_kits}
  "This package holds the command line, vorlane-cli, for scripts and servers\n"
  "without a desktop; it needs no Qt.")
string(JOIN "" CPACK_DEBIAN_GUI_DESCRIPTION
  "remove optional installfeatures from an install kit (window)\n" ${about_kits}
  "This package holds the window, vorlane, with its desktop entry and icon.")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(VORLANE_BUILD_GUI)
  list(APPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_DEBIAN_CLI_PACKAGE_NAME vorlane-cli)
set(CPACK_DEBIAN_GUI_PACKAGE_NAME vorlane)
# Both come from one source, whose name the changelog carries.
set(CPACK_DEBIAN_PACKAGE_SOURCE vorlane)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries' packages come from what each program links; the archive
# tools are run, not linked, so they are named here. The window takes the
# shared files (bash completion) from vorlane-cli of the same version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "zip, unzip")
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "vorlane-cli (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_GENERATOR DEB)
include(CPack)
