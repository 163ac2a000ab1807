# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers (the posix thread model,
# which std::thread and the pthreads of the platform layer need). Every program is linked as
# one file: the C and C++ runtimes and winpthread go inside it, so no DLL has to ship beside it.
#
# QUILLARY_WINDOWS_DEPS names the folder where scripts/windows-deps installed the libraries built
# for the target (pugixml, SQLite, libplist, GoogleTest, the JSON headers).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLARY_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLARY_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLARY_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLARY_MINGW_TRIPLE}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Only the target's own headers and libraries are found, never the build machine's.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUILLARY_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLARY_MINGW_TRIPLE})
if(QUILLARY_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH ${QUILLARY_WINDOWS_DEPS})
  list(APPEND CMAKE_PREFIX_PATH ${QUILLARY_WINDOWS_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} ${QUILLARY_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs run under Wine on the build machine.
find_program(QUILLARY_WINE wine)
if(QUILLARY_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLARY_WINE})
endif()
