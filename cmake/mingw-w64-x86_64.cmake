# mingw-w64-x86_64.cmake - cross build of onlineupload.dll with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ONLINEUPLOAD_MINGW_TRIPLET x86_64-w64-mingw32)
# The posix thread model gives the standard library its mutexes and threads.
set(CMAKE_C_COMPILER ${ONLINEUPLOAD_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ONLINEUPLOAD_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ONLINEUPLOAD_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ONLINEUPLOAD_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Everything the compiler brings (libgcc, libstdc++, winpthread) is linked in, so the DLL and
# the test programs need nothing beside the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
