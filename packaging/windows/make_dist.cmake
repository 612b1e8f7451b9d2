# Makes what is handed out for Windows, in DIST_DIR: the program's folder DIST_NAME (installed from BINARY_DIR,
# debugging information stripped), DIST_NAME.zip of it, and DIST_NAME-setup.exe, the NSIS installer of
# installer.nsi. The installer's lists of files to install and to remove are written here from the folder
# itself, so the uninstaller removes exactly what the installer put in place.
#   cmake -DBINARY_DIR=... -DDIST_DIR=... -DDIST_NAME=... -DVERSION=... -DPUBLISHER=... -DWEBSITE=...
#         -DPACKAGING=... -DMAKENSIS=... -DSTRIP=... -P make_dist.cmake
cmake_minimum_required(VERSION 3.24)
foreach(variable BINARY_DIR DIST_DIR DIST_NAME VERSION PUBLISHER WEBSITE PACKAGING MAKENSIS STRIP)
    if(NOT DEFINED ${variable})
        message(FATAL_ERROR "make_dist.cmake: ${variable} is not set")
    endif()
endforeach()

set(stage ${DIST_DIR}/${DIST_NAME})
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${DIST_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BINARY_DIR} --prefix ${stage} --strip
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
# The libraries come from the SDK with their debugging information and symbol tables (a third of their
# size); what they export stays.
file(GLOB_RECURSE libraries ${stage}/*.dll)
foreach(library IN LISTS libraries)
    execute_process(COMMAND ${STRIP} --strip-unneeded ${library} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The lists for the installer, in Windows' separators; folders removed deepest first, each only once empty.
file(GLOB_RECURSE files RELATIVE ${stage} ${stage}/*)
list(SORT files)
set(install_lines)
set(remove_lines)
set(folders)
set(current_folder "-")
foreach(file IN LISTS files)
    get_filename_component(folder ${file} DIRECTORY)
    if(NOT folder STREQUAL current_folder)
        string(REPLACE "/" "\\" windows_folder "${folder}")
        string(APPEND install_lines "SetOutPath \"$INSTDIR\\${windows_folder}\"\n")
        set(current_folder ${folder})
        if(folder)
            list(APPEND folders ${folder})
        endif()
    endif()
    string(REPLACE "/" "\\" windows_file "${file}")
    string(APPEND install_lines "File \"${stage}/${file}\"\n")
    string(APPEND remove_lines "Delete \"$INSTDIR\\${windows_file}\"\n")
endforeach()
list(REMOVE_DUPLICATES folders)
list(SORT folders)
list(REVERSE folders)
foreach(folder IN LISTS folders)
    string(REPLACE "/" "\\" windows_folder "${folder}")
    string(APPEND remove_lines "RMDir \"$INSTDIR\\${windows_folder}\"\n")
endforeach()
file(WRITE ${DIST_DIR}/install_files.nsh "${install_lines}")
file(WRITE ${DIST_DIR}/remove_files.nsh "${remove_lines}")

file(REMOVE ${DIST_DIR}/${DIST_NAME}.zip)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${DIST_NAME}.zip --format=zip ${DIST_NAME}
                WORKING_DIRECTORY ${DIST_DIR} COMMAND_ERROR_IS_FATAL ANY)

execute_process(COMMAND ${MAKENSIS} -V2 -NOCD "-DVERSION=${VERSION}" "-DPUBLISHER=${PUBLISHER}" "-DWEBSITE=${WEBSITE}"
                        "-DSTAGE=${stage}" "-DLISTS=${DIST_DIR}" "-DPACKAGING=${PACKAGING}"
                        "-DOUTFILE=${DIST_DIR}/${DIST_NAME}-setup.exe" ${PACKAGING}/installer.nsi
                COMMAND_ERROR_IS_FATAL ANY)
file(SIZE ${DIST_DIR}/${DIST_NAME}-setup.exe installer_size)
file(SIZE ${DIST_DIR}/${DIST_NAME}.zip zip_size)
math(EXPR installer_kib "${installer_size} / 1024")
math(EXPR zip_kib "${zip_size} / 1024")
message(STATUS "${DIST_DIR}/${DIST_NAME}-setup.exe: ${installer_kib} KiB; ${DIST_NAME}.zip: ${zip_kib} KiB")
