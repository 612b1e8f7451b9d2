# The Windows build, cross-built with cmake/mingw-w64-x86_64.cmake and the SDK of scripts/windows-sdk.
#
# The engine's system calls are moving behind one file layer (file_system.h), whose Win32 side is built
# here; the engine's files that still call POSIX directly do not compile for Windows yet. Until they
# are moved, this build holds the file layer, the engine's pure QtCore parts that compile there
# unchanged, and their tests, which scripts/windows runs under wine64. A file joins the list once it
# compiles with mingw as it is;
# native_path.cpp compiles too but is left out: it turns Linux's byte names into text, which Windows'
# UTF-16 names never need.
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Test)
qt_standard_project_setup()

include(cmake/PlivraCommon.cmake)

set(PLIVRA_MANAGER_DIR ${PROJECT_SOURCE_DIR}/src/manager)
add_library(plivra_engine_portable STATIC)
target_sources(plivra_engine_portable PRIVATE
    ${PLIVRA_MANAGER_DIR}/windows_names.cpp ${PLIVRA_MANAGER_DIR}/windows_names.h
    ${PLIVRA_MANAGER_DIR}/capture_date.cpp ${PLIVRA_MANAGER_DIR}/capture_date.h
    ${PLIVRA_MANAGER_DIR}/undated_files.cpp ${PLIVRA_MANAGER_DIR}/undated_files.h
    ${PLIVRA_MANAGER_DIR}/file_records.cpp ${PLIVRA_MANAGER_DIR}/file_records.h
    ${PLIVRA_MANAGER_DIR}/file_presentation.cpp ${PLIVRA_MANAGER_DIR}/file_presentation.h
    ${PLIVRA_MANAGER_DIR}/planned_changes.cpp ${PLIVRA_MANAGER_DIR}/planned_changes.h
    ${PLIVRA_MANAGER_DIR}/system_error.cpp ${PLIVRA_MANAGER_DIR}/system_error.h
    ${PLIVRA_MANAGER_DIR}/file_handle.h ${PLIVRA_MANAGER_DIR}/file_status.h ${PLIVRA_MANAGER_DIR}/file_system.h
    ${PLIVRA_MANAGER_DIR}/folder_listing.h
    ${PLIVRA_MANAGER_DIR}/file_system_win32.cpp ${PLIVRA_MANAGER_DIR}/folder_listing_win32.cpp
    ${PLIVRA_MANAGER_DIR}/windows_file_layer.cpp ${PLIVRA_MANAGER_DIR}/windows_file_layer.h)
target_include_directories(plivra_engine_portable PUBLIC ${PLIVRA_MANAGER_DIR})
target_link_libraries(plivra_engine_portable PUBLIC plivra_compile_settings Qt6::Core)

if(NOT PLIVRA_BUILD_TESTS)
    return()
endif()
enable_testing()

# The DLLs a Windows program loads from its own folder first: Qt's, and the mingw runtime that GCC's
# code needs (Debian's mingw-w64 packages hold them beside the compiler).
set(PLIVRA_MINGW_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                    OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
        message(FATAL_ERROR "The mingw runtime ${dll} was not found beside ${CMAKE_CXX_COMPILER}")
    endif()
    list(APPEND PLIVRA_MINGW_RUNTIME_DLLS "${path}")
endforeach()

# add_plivra_windows_test(NAME): tests/manager/NAME.cpp on the portable engine, with the DLLs it loads
# copied beside it, so that it runs under wine (CMAKE_CROSSCOMPILING_EMULATOR) or on Windows as built.
function(add_plivra_windows_test name)
    add_plivra_test(${name} SOURCES ${PROJECT_SOURCE_DIR}/tests/manager/${name}.cpp LIBS plivra_engine_portable)
    add_custom_command(TARGET ${name} POST_BUILD
        COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:${name}> ${PLIVRA_MINGW_RUNTIME_DLLS}
                $<TARGET_FILE_DIR:${name}>
        COMMAND_EXPAND_LISTS VERBATIM)
    # Wine writes a Windows name to the Linux disk in the charset of the Linux locale, and falls back to
    # ASCII when that locale is not installed (en_US.UTF-8 often is not): names beyond ASCII would then
    # not exist. C.UTF-8 is always there; the program itself sees a Windows locale either way.
    set_tests_properties(${name} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8;LANGUAGE=en_US;LC_ALL=;TZ=Europe/Madrid")
endfunction()

add_plivra_windows_test(test_windows_names)
add_plivra_windows_test(test_planned_changes)
add_plivra_windows_test(test_file_system)
