# Packs the zip for Windows users (see cmake/WindowsZip.cmake, which runs this
# with cmake -P and the variables below). Every text file in it gets CR LF
# line ends, which every Windows editor and `type` show right.
#   GROFF, STRIP, COMPILER   the tools: groff, the MinGW strip and C++ compiler
#   PROGRAM, MANUAL_PAGE, README, SOURCE_DIR
#   OUTPUT_DIR, NAME         the zip is OUTPUT_DIR/NAME.zip, its files in NAME/
#   RELEASE_DATE             the time stamp of every file in the zip

foreach(variable IN ITEMS STRIP COMPILER PROGRAM MANUAL_PAGE README SOURCE_DIR OUTPUT_DIR NAME RELEASE_DATE)
  if(NOT ${variable})
    message(FATAL_ERROR "WindowsZipPack.cmake: ${variable} is not set")
  endif()
endforeach()
if(NOT GROFF)
  message(FATAL_ERROR "The manual in the zip is rendered with groff, which is not installed (Debian: groff-base)")
endif()

function(write_with_crlf path text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${path}" "${text}")
endfunction()
function(copy_with_crlf from to)
  file(READ "${from}" text)
  write_with_crlf("${to}" "${text}")
endfunction()

set(stage ${OUTPUT_DIR}/${NAME})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/examples ${stage}/licenses)

# The program without its symbols: 0.5 MB instead of 1.2 MB.
execute_process(COMMAND ${STRIP} -o ${stage}/brindlewheat.exe ${PROGRAM} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${STRIP} failed on ${PROGRAM}")
endif()

# The manual page as plain text: ASCII, no bold or underline by overstriking
# or escape sequences (-P-cbou), 78 columns.
execute_process(COMMAND ${GROFF} -man -Tascii -P-cbou -rLL=78n ${MANUAL_PAGE} OUTPUT_VARIABLE manual
                ERROR_VARIABLE warnings RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff failed on ${MANUAL_PAGE} (status ${status}):\n${warnings}")
endif()
write_with_crlf(${stage}/manual.txt "${manual}")

copy_with_crlf(${README} ${stage}/README.txt)
copy_with_crlf(${SOURCE_DIR}/LICENSE ${stage}/LICENSE.txt)
# The example's files are DOS text already and go in byte for byte.
foreach(file IN ITEMS BRNDL.CFG UPLOADS.LST DIR.SAV.expected)
  file(COPY_FILE ${SOURCE_DIR}/examples/${file} ${stage}/examples/${file})
endforeach()

# The static libraries that a MinGW build links into the .exe, each with the
# notice in licenses/ that covers it: the copyright file of the Debian package
# that ships the library, which names every licence in it. (The zip's check,
# tests/package/check_windows_zip.sh, reads the linker's map and fails when
# the .exe holds a library of a package that no notice comes from.)
set(libraries
    "libmingw32.a=mingw-w64" # the mingw-w64 runtime: the start-up code
    "libmingwex.a=mingw-w64" # its C library extras (number conversions, printf)
    "libpthread.a=mingw-w64" # winpthreads, under the C++ library's threads and locks
    "libstdc++.a=gcc" # the C++ library
    "libgcc.a=gcc") # the compiler's own helpers
foreach(entry IN LISTS libraries)
  string(REPLACE "=" ";" entry "${entry}")
  list(GET entry 0 library)
  list(GET entry 1 notice)
  execute_process(COMMAND ${COMPILER} -print-file-name=${library} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(REAL_PATH "${path}" path)
  execute_process(COMMAND dpkg-query -S ${path} OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "No Debian package ships ${path} (${library}), so its licence is not known")
  endif()
  string(REGEX REPLACE "[,:].*" "" package "${owner}")
  set(copyright /usr/share/doc/${package}/copyright)
  if(NOT EXISTS ${copyright})
    message(FATAL_ERROR "${copyright}, the licence of ${library}, is missing")
  endif()
  file(READ ${copyright} text)
  if(DEFINED notice_${notice} AND NOT notice_${notice} STREQUAL text)
    message(FATAL_ERROR "licenses/${notice}.txt would cover libraries of two licences: ${copyright} differs")
  endif()
  set(notice_${notice} "${text}")
  write_with_crlf(${stage}/licenses/${notice}.txt "${text}")
endforeach()

file(GLOB_RECURSE files RELATIVE ${OUTPUT_DIR} ${stage}/*)
list(SORT files)
file(REMOVE ${OUTPUT_DIR}/${NAME}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${NAME}.zip --format=zip "--mtime=${RELEASE_DATE} 00:00:00 UTC"
                        -- ${files} WORKING_DIRECTORY ${OUTPUT_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake -E tar could not pack ${OUTPUT_DIR}/${NAME}.zip")
endif()
