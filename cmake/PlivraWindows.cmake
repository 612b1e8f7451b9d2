# The Windows build, cross-built with cmake/mingw-w64-x86_64.cmake and the SDK of scripts/windows-sdk:
# the engine (its system calls through the Win32 side of the file layer, file_system.h) and plivra-cli,
# with their tests, which scripts/windows runs under wine64. The application's window comes later.

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Concurrent Gui Widgets Network Test LinguistTools)
qt_standard_project_setup()

include(cmake/PlivraCommon.cmake)

# Build settings that the programs read (src/CMakeLists.txt makes the same for Linux).
add_library(plivra_build_settings INTERFACE)
configure_file(src/build_settings.h.in ${PROJECT_BINARY_DIR}/src/generated/build_settings.h @ONLY)
target_include_directories(plivra_build_settings INTERFACE ${PROJECT_BINARY_DIR}/src/generated)

# The DLLs a Windows program loads from its own folder first: the mingw runtime that GCC's code needs
# (Debian's mingw-w64 packages hold them beside the compiler), Qt's, and the SDK's libraries for the
# capture dates (libavformat's among them, which the engine loads only when a video's date is read).
set(PLIVRA_MINGW_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The mingw runtime ${dll} was not found beside ${CMAKE_CXX_COMPILER}")
    endif()
    list(APPEND PLIVRA_MINGW_RUNTIME_DLLS "${path}")
endforeach()
file(GLOB PLIVRA_SDK_DLLS ${PLIVRA_WINDOWS_SDK}/bin/libexiv2.dll ${PLIVRA_WINDOWS_SDK}/bin/libheif.dll
     ${PLIVRA_WINDOWS_SDK}/bin/libexpat-1.dll ${PLIVRA_WINDOWS_SDK}/bin/libzlib1.dll
     ${PLIVRA_WINDOWS_SDK}/bin/avformat-*.dll ${PLIVRA_WINDOWS_SDK}/bin/avcodec-*.dll
     ${PLIVRA_WINDOWS_SDK}/bin/avutil-*.dll)

# Every program's manifest makes UTF-8 its code page (cmake/windows_utf8_code_page.manifest).
enable_language(RC)
set(PLIVRA_UTF8_MANIFEST_RC ${PROJECT_BINARY_DIR}/windows_utf8_code_page.rc)
file(WRITE ${PLIVRA_UTF8_MANIFEST_RC}
     "1 24 \"${PROJECT_SOURCE_DIR}/cmake/windows_utf8_code_page.manifest\"\n") # 24: RT_MANIFEST

set(PLIVRA_PUBLISHER "Plivra" CACHE STRING "Publisher shown in the program's properties and in Apps & features")
set(PLIVRA_WINDOWS_PACKAGING ${PROJECT_SOURCE_DIR}/packaging/windows)

# plivra_windows_resources(TARGET FILE_NAME DESCRIPTION MANIFEST): the icon, the manifest MANIFEST (in place
# of the one plivra_deploy_dlls gives) and the version resource of a program that is handed out.
function(plivra_windows_resources target file_name description manifest)
    set(PLIVRA_WINDOWS_ICON ${PLIVRA_WINDOWS_PACKAGING}/plivra.ico)
    set(PLIVRA_WINDOWS_MANIFEST ${manifest})
    set(PLIVRA_WINDOWS_FILE_NAME ${file_name})
    set(PLIVRA_WINDOWS_FILE_DESCRIPTION ${description})
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${PLIVRA_WINDOWS_PACKAGING}/plivra.rc.in ${rc} @ONLY)
    target_sources(${target} PRIVATE ${rc})
    # windres sees no dependency on what the .rc names.
    set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${PLIVRA_WINDOWS_ICON} ${PLIVRA_WINDOWS_MANIFEST})
    set_property(TARGET ${target} PROPERTY PLIVRA_OWN_MANIFEST TRUE)
endfunction()

# plivra_deploy_dlls(TARGET): copies the DLLs TARGET loads beside it, so that it runs under wine
# (CMAKE_CROSSCOMPILING_EMULATOR) or on Windows as built, and gives it the manifest above unless it has its
# own (plivra_windows_resources, called first): a second manifest of the same number would leave it to the
# loader which one it reads.
function(plivra_deploy_dlls target)
    get_target_property(own_manifest ${target} PLIVRA_OWN_MANIFEST)
    if(NOT own_manifest)
        target_sources(${target} PRIVATE ${PLIVRA_UTF8_MANIFEST_RC})
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:${target}> ${PLIVRA_MINGW_RUNTIME_DLLS}
                ${PLIVRA_SDK_DLLS} $<TARGET_FILE_DIR:${target}>
        COMMAND_EXPAND_LISTS VERBATIM)
endfunction()

add_subdirectory(src/platform)
add_subdirectory(src/manager)
add_subdirectory(src/cli)
include(cmake/PlivraWindowsApp.cmake)

if(NOT PLIVRA_BUILD_TESTS)
    return()
endif()
enable_testing()

# add_plivra_windows_test(NAME [DIR dir] [LIBS lib...]): tests/DIR/NAME.cpp (DIR manager unless told) on
# the engine and LIBS, with the DLLs it loads beside it.
function(add_plivra_windows_test name)
    cmake_parse_arguments(ARG "" "DIR" "LIBS" ${ARGN})
    if(NOT ARG_DIR)
        set(ARG_DIR manager)
    endif()
    add_plivra_test(${name} SOURCES ${PROJECT_SOURCE_DIR}/tests/${ARG_DIR}/${name}.cpp LIBS ${ARG_LIBS} plivra_engine)
    plivra_deploy_dlls(${name})
    # Wine writes a Windows name to the Linux disk in the charset of the Linux locale, and falls back to
    # ASCII when that locale is not installed (en_US.UTF-8 often is not): names beyond ASCII would then
    # not exist. C.UTF-8 is always there; the program itself sees a Windows locale either way.
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LANGUAGE=en_US;LC_ALL=;TZ=Europe/Madrid")
endfunction()

add_plivra_windows_test(test_windows_names)
add_plivra_windows_test(test_planned_changes)
add_plivra_windows_test(test_file_system)
add_plivra_windows_test(test_file_records)
add_plivra_windows_test(test_folder_choice)
add_plivra_windows_test(test_transfer_rate)
add_plivra_windows_test(test_cli_options DIR cli LIBS plivra_cli_core)
# Not here, and why: test_run_report writes to open_memstream, test_cli runs plivra-cli through a Linux
# shell and pseudo-terminal, and the placement, scan, run and capture-date tests make their fixtures with
# POSIX calls (tests/support/test_files.cpp, placement_fixture.h: utimensat, fork, chmod, FIFOs, root);
# the smoke test below runs the same placements through plivra-cli.exe. test_name_date expects the zone
# of TZ=Europe/Madrid, which wine does not take: its Windows zone follows the machine's.

# plivra-cli.exe itself, on a small tree: tests/cli/windows_organize_smoke.cmake.
add_test(NAME plivra_cli_organize
         COMMAND ${CMAKE_COMMAND} -DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR} -DCLI=$<TARGET_FILE:plivra-cli>
                 -DWORK=${PROJECT_BINARY_DIR}/organize-smoke -P ${PROJECT_SOURCE_DIR}/tests/cli/windows_organize_smoke.cmake)
set_tests_properties(plivra_cli_organize PROPERTIES
    ENVIRONMENT "LANG=C.UTF-8;LC_ALL=;TZ=Europe/Madrid" TIMEOUT 120)
