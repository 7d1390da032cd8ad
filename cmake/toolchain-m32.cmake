# Native 32-bit x86 Linux with the host's multilib compiler (-m32). The kernel of the
# build machine may run no 32-bit code, so programs run under user-mode emulation;
# CMake then treats the build as a cross build (GoogleTest is built from source).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

find_program(NETSIFT_QEMU_I386 qemu-i386 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${NETSIFT_QEMU_I386})

# Headers and libraries are the host's (multilib); programs found are host programs.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
