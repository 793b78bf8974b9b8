# SPDX-License-Identifier: MIT
# The Debian package, built by `cpack -G DEB` from what cmake/install.cmake
# installs (scripts/package does the whole build). The package's Depends come
# from dpkg-shlibdeps, so they follow whatever libraries the program links.
# Whoever publishes the package names themselves here; the default address is
# in the reserved .invalid domain, so it is well-formed but reaches no one.
set(DALMORET_PACKAGE_MAINTAINER "Dalmoret developers <dalmoret@packages.invalid>" CACHE STRING
    "The Maintainer field of the Debian package: Name <address>")

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${DALMORET_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "designer of small single-phase mains transformers")
# The long description, wrapped as Debian shows it.
set(CPACK_PACKAGE_DESCRIPTION [[
Dalmoret designs small single-phase mains transformers with a laminated
iron core. From the primary voltage, the secondary voltage and the
secondary current it derives the core section and width, the lamination
and bobbin numbers, the core weight, the turns of both windings and both
wire diameters.

The dialogue is in Spanish, on a recreated four-colour 320x200 graphics
screen, shown in a window or in a terminal. For scripts, dalmoret --calc
prints designs as text, JSON or CSV.]])
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_GENERATOR DEB)
include(CPack)
