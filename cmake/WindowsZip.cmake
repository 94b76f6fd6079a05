# The zip for Windows users, brindlewheat-<version>-win64.zip in the build
# folder, made from a MinGW build by `cmake --build DIR --target windows_zip`
# (tools/make-package --windows configures a Release build and does so). It
# holds the stripped .exe, the manual page rendered as text, a README.txt for
# Windows, the example, the licence and the licences of the runtime libraries
# linked into the .exe; cmake/WindowsZipPack.cmake packs them.

find_program(BRINDLEWHEAT_GROFF groff)
configure_file(${PROJECT_SOURCE_DIR}/doc/windows-readme.txt.in ${PROJECT_BINARY_DIR}/doc/README.txt @ONLY)
add_custom_target(
  windows_zip
  COMMAND
    ${CMAKE_COMMAND} -DGROFF=${BRINDLEWHEAT_GROFF} -DSTRIP=${CMAKE_STRIP} -DCOMPILER=${CMAKE_CXX_COMPILER}
    -DPROGRAM=$<TARGET_FILE:brindlewheat> -DMANUAL_PAGE=${PROJECT_BINARY_DIR}/doc/brindlewheat.1
    -DREADME=${PROJECT_BINARY_DIR}/doc/README.txt -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DOUTPUT_DIR=${PROJECT_BINARY_DIR} -DNAME=brindlewheat-${PROJECT_VERSION}-win64
    -DRELEASE_DATE=${BRINDLEWHEAT_RELEASE_DATE} -P ${CMAKE_CURRENT_LIST_DIR}/WindowsZipPack.cmake
  DEPENDS brindlewheat
  COMMENT "Packing brindlewheat-${PROJECT_VERSION}-win64.zip"
  VERBATIM)
