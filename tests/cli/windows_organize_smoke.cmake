# plivra-cli.exe organize on small trees, run by ctest under wine (cmake -P, with EMULATOR, CLI and
# WORK set). The files are made from the Linux side, where every name can be made.
# 1. A copy, then a move, into the date folders of the files' times, with two names that differ only in
#    case (Windows folds case: whichever comes second takes a counter) and names Windows cannot hold
#    (refused with their reasons, left where they are).
# 2. By capture date: a video's creation time, a photo's Exif date under a name beyond the ANSI code page,
#    and a photo without one (by its file time), the run ending as it should.
# 3. A folder for undated files that Windows reserves is refused before anything is done.
# 4. Folders given in Windows' own forms, backslashes and an extended-length path.
find_program(FFMPEG ffmpeg)
find_program(EXIFTOOL exiftool)
if(NOT FFMPEG OR NOT EXIFTOOL)
    message(FATAL_ERROR "ffmpeg and exiftool make this test's media (scripts/setup installs them)")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/origin/sub" "${WORK}/copied" "${WORK}/moved" "${WORK}/dated" "${WORK}/by-date")
file(WRITE "${WORK}/origin/IMG.JPG" "first")
file(WRITE "${WORK}/origin/sub/img.jpg" "second")
file(WRITE "${WORK}/origin/notes café.txt" "third")
set(refused "CON.jpg" "nul .tar.gz" "COM¹.txt" "ends with a dot." "a|b.jpg")
foreach(name IN LISTS refused)
    file(WRITE "${WORK}/origin/${name}" "refused")
endforeach()
foreach(file IN ITEMS "IMG.JPG" "sub/img.jpg" "notes café.txt" ${refused})
    execute_process(COMMAND touch -d 2021-05-04T10:00:00 "${WORK}/origin/${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

execute_process(COMMAND ${FFMPEG} -loglevel error -y -f lavfi -i color=c=black:s=32x32:d=0.2 -c:v mpeg4
                        -metadata creation_time=2019-03-04T12:00:00Z "${WORK}/dated/clip.mov" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${FFMPEG} -loglevel error -y -f lavfi -i color=c=red:s=16x16 -frames:v 1
                        "${WORK}/dated/plain.jpg" COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${EXIFTOOL} -q "-DateTimeOriginal=2016:11:30 10:00:00" "${WORK}/dated/plain.jpg"
                        -o "${WORK}/dated/фото café.jpg" COMMAND_ERROR_IS_FATAL ANY)
foreach(file IN ITEMS "clip.mov" "plain.jpg" "фото café.jpg")
    execute_process(COMMAND touch -d 2021-05-04T10:00:00 "${WORK}/dated/${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# organize(ORIGIN DESTINATION EXPECTED-STATUS ARGS...): the output in `output` in the caller.
function(organize origin destination expected)
    execute_process(COMMAND ${EMULATOR} "${CLI}" organize "Z:${WORK}/${origin}" "Z:${WORK}/${destination}" ${ARGN}
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
    if(NOT status STREQUAL expected)
        message(FATAL_ERROR "plivra-cli.exe organize ${ARGN} ended with '${status}', not ${expected}:\n${out}")
    endif()
    message(STATUS "${out}")
    set(output "${out}" PARENT_SCOPE)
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

function(expect_refusals output)
    foreach(line IN ITEMS
            "Not placed: the name is reserved by Windows for a device, path = 'Z:${WORK}/origin/CON.jpg'"
            "Not placed: the name is reserved by Windows for a device, path = 'Z:${WORK}/origin/nul .tar.gz'"
            "Not placed: the name is reserved by Windows for a device, path = 'Z:${WORK}/origin/COM¹.txt'"
            "Not placed: the name ends with a dot or a space, which Windows drops, path = 'Z:${WORK}/origin/ends with a dot.'"
            "Not placed: the name holds a character that Windows does not allow")
        string(FIND "${output}" "${line}" at)
        if(at EQUAL -1)
            message(FATAL_ERROR "No line '${line}' in:\n${output}")
        endif()
    endforeach()
endfunction()

organize(origin copied 1)
expect_refusals("${output}")
expect_files(copied "2021/05/04/IMG(1).JPG" "2021/05/04/img.jpg" "2021/05/04/notes café.txt")
expect_files(origin "IMG.JPG" "sub/img.jpg" "notes café.txt" ${refused})
organize(origin moved 1 --move)
expect_refusals("${output}")
expect_files(moved "2021/05/04/IMG(1).JPG" "2021/05/04/img.jpg" "2021/05/04/notes café.txt")
expect_files(origin ${refused})

organize(dated by-date 0 --date taken --move)
expect_files(by-date "2019/03/04/clip.mov" "2016/11/30/фото café.jpg" "2021/05/04/plain.jpg")
foreach(source IN ITEMS "exif 1" "video 1" "file 1")
    string(REGEX MATCH "Date sources: [^\n]*${source}" found "${output}")
    if(NOT found)
        message(FATAL_ERROR "No '${source}' among the date sources:\n${output}")
    endif()
endforeach()

organize(origin copied 2 --date taken --no-date CON)
string(FIND "${output}" "the folder name 'CON' is reserved by Windows for a device" at)
if(at EQUAL -1)
    message(FATAL_ERROR "The undated folder CON was not refused:\n${output}")
endif()

# 4. Windows' own forms of a path on the command line, backslashes and an extended-length path: the run
#    reads them as the same folders and prints its paths with "/" alone.
file(MAKE_DIRECTORY "${WORK}/again")
string(REPLACE "/" "\\" native "${WORK}")
execute_process(COMMAND ${EMULATOR} "${CLI}" organize "\\\\?\\Z:${native}\\by-date" "Z:${native}\\again" --dry-run
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 60)
if(NOT status STREQUAL 0)
    message(FATAL_ERROR "plivra-cli.exe with Windows' forms of paths ended with '${status}':\n${out}")
endif()
string(FIND "${out}" "Z:${WORK}/by-date/2019/03/04/clip.mov -> Z:${WORK}/again/" at)
if(at EQUAL -1)
    message(FATAL_ERROR "The extended-length origin was not read as the folder it names:\n${out}")
endif()
