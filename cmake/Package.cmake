# cpack -G DEB: a Debian package of what `cmake --install` installs.
set(QL_PACKAGE_CONTACT "The QuorLine developers <developers@quorline.org>"
    CACHE STRING "The package's maintainer (name and address)")
set(CPACK_PACKAGE_NAME quorline)
set(CPACK_PACKAGE_VENDOR "The QuorLine developers")
set(CPACK_PACKAGE_CONTACT "${QL_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "dial the Internet over a modem, keep the line up and check mail")
set(CPACK_PACKAGE_DESCRIPTION
    "QuorLine dials a phonebook entry through a plan of phone numbers, redials\nbusy and silent calls, starts programs once connected, dials again when the\nline drops and checks POP3 mailboxes. Without a modem it runs on a simulated\nline.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed into the package's tree with DESTDIR, so what the installation
# writes into its files (the user service's program) is the /usr it runs from.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The library scan sees no toolkit plugins: the program draws its icon with
# the SVG image plugin.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
# The modem line runs the system's pppd.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "ppp")
include(CPack)
