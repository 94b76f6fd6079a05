# Cross build for 64-bit Windows with Debian's mingw-w64 compilers, the ones
# with the posix thread model (std::thread and friends need it).
#   cmake -S . -B build-win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BRINDLEWHEAT_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRINDLEWHEAT_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRINDLEWHEAT_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${BRINDLEWHEAT_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${BRINDLEWHEAT_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything linked in, the compiler's runtime included, so that the .exe runs
# on a bare Windows, or under wine, without any DLL of the compiler beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Lets ctest and add_test run the .exe through wine when it is there, by
# tools/wine-retry where Python is: a test that wine itself broke (its server
# lost under load) is run once more, and the retry said on standard error.
find_program(BRINDLEWHEAT_WINE NAMES wine64 wine)
find_program(BRINDLEWHEAT_PYTHON NAMES python3)
if(BRINDLEWHEAT_WINE AND BRINDLEWHEAT_PYTHON)
  get_filename_component(brindlewheat_wine_retry ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-retry ABSOLUTE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLEWHEAT_PYTHON} ${brindlewheat_wine_retry} --hold-output ${BRINDLEWHEAT_WINE})
elseif(BRINDLEWHEAT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLEWHEAT_WINE})
endif()
