# Cross-building for 64-bit Windows with Debian's mingw-w64 (GCC 12). The posix thread model gives
# std::thread, std::mutex and std::condition_variable, which the engine and Qt use; its programs need
# libwinpthread-1.dll beside them, which the SDK's bin/ holds.
#
# The libraries for Windows come from one prefix, the SDK that scripts/windows-sdk builds: pass it as
# -DPLIVRA_WINDOWS_SDK=<prefix> or in the environment variable of the same name. Qt's tools (moc, rcc,
# uic, lrelease) come from the build machine's Qt of the same version, under /usr.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PLIVRA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PLIVRA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PLIVRA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${PLIVRA_MINGW_TRIPLET}-windres)

if(NOT PLIVRA_WINDOWS_SDK AND DEFINED ENV{PLIVRA_WINDOWS_SDK})
    set(PLIVRA_WINDOWS_SDK "$ENV{PLIVRA_WINDOWS_SDK}")
endif()
# try_compile() reads this file again in a project of its own: hand the prefix on to it.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PLIVRA_WINDOWS_SDK)

# Headers, libraries and packages only from mingw's own folder and the SDK, never the build machine's;
# programs (pkg-config, Qt's host tools) only from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${PLIVRA_MINGW_TRIPLET} ${PLIVRA_WINDOWS_SDK})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(PLIVRA_WINDOWS_SDK)
    list(APPEND CMAKE_PREFIX_PATH "${PLIVRA_WINDOWS_SDK}")
    # pkg-config reads only the SDK's .pc files; they name their place relative to themselves
    # (${pcfiledir}), so the SDK works wherever it was unpacked.
    set(ENV{PKG_CONFIG_LIBDIR} "${PLIVRA_WINDOWS_SDK}/lib/pkgconfig")
    set(ENV{PKG_CONFIG_PATH} "")
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Qt for Windows runs its code generators from the build machine's Qt 6.4.2; Debian keeps that Qt's
# CMake packages under the multiarch folder.
if(NOT DEFINED QT_HOST_PATH)
    set(QT_HOST_PATH /usr CACHE PATH "The build machine's Qt, whose tools the cross build runs")
endif()
if(NOT DEFINED QT_HOST_PATH_CMAKE_DIR)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "The CMake packages of the build machine's Qt")
endif()
