# The Debian package, made with `cpack -G DEB` from a Release build configured
# with -DCMAKE_INSTALL_PREFIX=/usr (tools/make-package does both).

set(CPACK_PACKAGE_NAME brindlewheat)
set(CPACK_PACKAGE_VENDOR "Brindlewheat developers")
set(CPACK_PACKAGE_CONTACT "${BRINDLEWHEAT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "copy a BBS upload list without its marked continuation lines")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${BRINDLEWHEAT_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# CPack writes the summary above as the first line of the control file's
# Description and indents this text below it, turning the empty line into the
# " ." that stands for one. (A double quote in it would be mangled by CPack.)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Brindlewheat cleans the plain-text list of uploaded files that a
bulletin-board system keeps. It copies the list line by line to DIR.SAV
and leaves out the indented continuation lines that carry the marker
Uploaded by: or Files: at a configured column, as set in the settings
file BRNDL.CFG.

It takes no settings from its command line (only --help and --version),
shows its progress on an 80x25 status screen, reports a failure on one
line and tells it by its exit status, so it suits cron jobs and runs
over SSH alike.]=])
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # brindlewheat_<version>_<arch>.deb
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)

# The manual page names the directory of the installed examples, so it is
# only right in the package when the build was configured for /usr.
set(CPACK_BRINDLEWHEAT_CONFIGURED_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_BRINDLEWHEAT_COMPRESSED_DOCS "${PROJECT_BINARY_DIR}/doc/compressed")
set(CPACK_BRINDLEWHEAT_STRIP "${CMAKE_STRIP}")
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStaging.cmake)

include(CPack)
