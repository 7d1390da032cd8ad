# Shared part of the mingw-w64 toolchains; NETSIFT_MINGW_TRIPLE names the target.
# The win32 thread model needs no pthread DLL beside the programs.
set(CMAKE_C_COMPILER ${NETSIFT_MINGW_TRIPLE}-gcc-win32)
set(CMAKE_CXX_COMPILER ${NETSIFT_MINGW_TRIPLE}-g++-win32)
set(CMAKE_RC_COMPILER ${NETSIFT_MINGW_TRIPLE}-windres)
set(CMAKE_DLLTOOL ${NETSIFT_MINGW_TRIPLE}-dlltool)
set(CMAKE_OBJDUMP ${NETSIFT_MINGW_TRIPLE}-objdump)

# The DLL and the programs carry their runtime inside, so they run on a bare Windows.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_FIND_ROOT_PATH /usr/${NETSIFT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
