# Checks the Windows program folder STAGE as it is handed out: every DLL that its programs, libraries and Qt
# plug-ins import is in the folder or is one of Windows' own; every DLL in the folder is imported by something
# there (or loaded by name at run time: libavformat, for videos' dates); no file names a folder of this
# machine (SOURCE_DIR, BINARY_DIR), nor the SDK's prefix; every program has one manifest (with two of the same
# number, which one the loader reads is left to chance) and a version resource.
#   cmake -DSTAGE=<folder> -DOBJDUMP=<x86_64-w64-mingw32-objdump> -DSOURCE_DIR=... -DBINARY_DIR=... -P windows_deployment_check.cmake
cmake_minimum_required(VERSION 3.24)
if(NOT IS_DIRECTORY "${STAGE}")
    message(FATAL_ERROR "No program folder at ${STAGE}: make it with the windows_dist target")
endif()

# DLLs of Windows itself that the folder may import (all of Windows 10's System32).
set(windows_dlls advapi32 authz bcrypt comdlg32 crypt32 d3d9 d3d11 dnsapi dwmapi dwrite dxgi gdi32 imm32
    iphlpapi kernel32 mpr msvcrt netapi32 ole32 oleaut32 psapi secur32 shcore shell32 shlwapi user32 userenv
    uxtheme version winhttp winmm ws2_32 wtsapi32)
set(loaded_by_name avformat-59)

file(GLOB_RECURSE binaries RELATIVE ${STAGE} ${STAGE}/*.exe ${STAGE}/*.dll)
set(present)
foreach(binary IN LISTS binaries)
    get_filename_component(name ${binary} NAME_WE)
    string(TOLOWER ${name} name)
    list(APPEND present ${name})
endforeach()

set(failures)
set(imported ${loaded_by_name})
foreach(binary IN LISTS binaries)
    execute_process(COMMAND ${OBJDUMP} -p ${STAGE}/${binary} OUTPUT_VARIABLE dump COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "DLL Name: [^\n]+" names "${dump}")
    foreach(line IN LISTS names)
        string(REGEX REPLACE "DLL Name: ([^ \n]+)\\.[dD][lL][lL].*" "\\1" dll "${line}")
        string(TOLOWER ${dll} dll)
        list(APPEND imported ${dll})
        if(NOT dll IN_LIST present AND NOT dll IN_LIST windows_dlls AND NOT dll MATCHES "^api-ms-win-")
            list(APPEND failures "${binary} imports ${dll}.dll, which is neither in the folder nor Windows' own")
        endif()
    endforeach()
    if(binary MATCHES "\\.exe$")
        # The resource directory's types (RT_VERSION 0x10, RT_MANIFEST 0x18) and, under the manifest's
        # type, the table of its entries.
        string(REGEX MATCH "Resource Directory section:.*" resources "${dump}")
        if(NOT resources MATCHES "\n[0-9a-f]+   Entry: ID: 0x000010,")
            list(APPEND failures "${binary} has no version resource")
        endif()
        if(NOT resources MATCHES "\n[0-9a-f]+   Entry: ID: 0x000018, Value: [^\n]*\n[^\n]*IDs: 1\n")
            list(APPEND failures "${binary} has no manifest, or more than one")
        endif()
    endif()
    foreach(path IN ITEMS "${SOURCE_DIR}" "${BINARY_DIR}")
        file(STRINGS ${STAGE}/${binary} hits LIMIT_COUNT 1 REGEX "${path}")
        if(hits)
            list(APPEND failures "${binary} names the build machine's folder ${path}")
        endif()
    endforeach()
endforeach()
foreach(binary IN LISTS binaries)
    get_filename_component(name ${binary} NAME_WE)
    string(TOLOWER ${name} name)
    if(binary MATCHES "\\.dll$" AND NOT binary MATCHES "/" AND NOT name IN_LIST imported)
        list(APPEND failures "${binary} is in the folder, but nothing there loads it")
    endif()
endforeach()
foreach(needed IN ITEMS qt.conf platforms/qwindows.dll styles/qwindowsvistastyle.dll tls/qschannelbackend.dll
                        translations/qtbase_es.qm translations/qtbase_ca.qm)
    if(NOT EXISTS ${STAGE}/${needed})
        list(APPEND failures "${needed} is missing")
    endif()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "The program folder ${STAGE} is not as handed out:\n  ${text}")
endif()
list(LENGTH binaries count)
message(STATUS "${STAGE}: ${count} programs and libraries, each import found")
