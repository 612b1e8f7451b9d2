# plivra-cli.exe organize on a small tree, run by ctest under wine (cmake -P, with EMULATOR, CLI and
# WORK set): a copy, then a move, into the date folders of the files' times, with two names that differ
# only in case (Windows folds case: whichever comes second takes a counter).
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/origin/sub" "${WORK}/copied" "${WORK}/moved")
file(WRITE "${WORK}/origin/IMG.JPG" "first")
file(WRITE "${WORK}/origin/sub/img.jpg" "second")
file(WRITE "${WORK}/origin/notes café.txt" "third")
file(TOUCH_NOCREATE "${WORK}/origin/IMG.JPG")
foreach(file IN ITEMS "IMG.JPG" "sub/img.jpg" "notes café.txt")
    execute_process(COMMAND touch -d 2021-05-04T10:00:00 "${WORK}/origin/${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

function(organize destination)
    execute_process(COMMAND ${EMULATOR} "${CLI}" organize "Z:${WORK}/origin" "Z:${WORK}/${destination}" ${ARGN}
                    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "plivra-cli.exe organize ${ARGN} ended with ${status}:\n${output}")
    endif()
    message(STATUS "${output}")
endfunction()

function(expect_files folder)
    # Which of the two names that differ in case comes first depends on the listing's order.
    file(GLOB_RECURSE found RELATIVE "${WORK}/${folder}" "${WORK}/${folder}/*")
    list(TRANSFORM found TOLOWER)
    list(SORT found)
    set(wanted ${ARGN})
    list(TRANSFORM wanted TOLOWER)
    list(SORT wanted)
    if(NOT found STREQUAL wanted)
        message(FATAL_ERROR "${folder} holds '${found}', not '${wanted}'")
    endif()
endfunction()

organize(copied)
expect_files(copied "2021/05/04/IMG(1).JPG" "2021/05/04/img.jpg" "2021/05/04/notes café.txt")
expect_files(origin "IMG.JPG" "sub/img.jpg" "notes café.txt")
organize(moved --move)
expect_files(moved "2021/05/04/IMG(1).JPG" "2021/05/04/img.jpg" "2021/05/04/notes café.txt")
expect_files(origin)
