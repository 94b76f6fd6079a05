# Run by CPack after the files to be packaged are installed into its staging
# directory: puts the compressed manual page in place of the plain one, which
# is what Debian's policy wants in a package, and strips the program as
# Debian's own packaging tools do.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

if(NOT CPACK_BRINDLEWHEAT_CONFIGURED_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  message(FATAL_ERROR
    "The build was configured for ${CPACK_BRINDLEWHEAT_CONFIGURED_PREFIX}, the package installs into "
    "${CPACK_PACKAGING_INSTALL_PREFIX}: configure with -DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX} "
    "so that the paths in the manual page are right.")
endif()

set(man1 "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/man1")
set(compressed "${CPACK_BRINDLEWHEAT_COMPRESSED_DOCS}/brindlewheat.1.gz")
if(NOT EXISTS "${compressed}")
  message(FATAL_ERROR "${compressed} is missing: build the project (it needs gzip) before running cpack.")
endif()
file(REMOVE "${man1}/brindlewheat.1")
file(COPY "${compressed}" DESTINATION "${man1}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# CPACK_STRIP_FILES has already run a plain strip; the comment and note
# sections that it keeps only hold the compiler's name.
if(CPACK_BRINDLEWHEAT_STRIP)
  set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/brindlewheat")
  execute_process(COMMAND "${CPACK_BRINDLEWHEAT_STRIP}" --remove-section=.comment --remove-section=.note
                          --strip-unneeded "${program}"
                  RESULT_VARIABLE stripped)
  if(NOT stripped EQUAL 0)
    message(FATAL_ERROR "${CPACK_BRINDLEWHEAT_STRIP} failed on ${program}")
  endif()
endif()
