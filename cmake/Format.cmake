# cmake -DCLANG_FORMAT=path -DSOURCE_DIR=path -P Format.cmake
# Formats every C and C++ file of src, tests, bench and stress in place with the project's .clang-format. The
# files are listed when the target runs, so a file added since the last configuration is formatted too.
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format not found: install it (Debian: clang-format) and configure again")
endif()

set(patterns)
foreach(folder src tests bench stress)
    foreach(extension c cpp h)
        list(APPEND patterns ${SOURCE_DIR}/${folder}/*.${extension})
    endforeach()
endforeach()
file(GLOB_RECURSE files ${patterns})
list(SORT files)
list(LENGTH files count)
message(STATUS "clang-format -i: ${count} files")
execute_process(COMMAND ${CLANG_FORMAT} -i --style=file ${files} WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "clang-format failed with status ${status}")
endif()
