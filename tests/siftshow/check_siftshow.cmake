# Runs siftshow in DIR with no terminal on standard input (so its pause box does not wait)
# and checks what it printed:
#   cmake -DSIFTSHOW=<program> -DDIR=<folder> [-DEMPTY_DIR=ON] [-DEXPECTED=<file>]
#         -P check_siftshow.cmake
# With EXPECTED and both data files in the folder the whole standard output must equal
# the file.
# With EMPTY_DIR the folder is made afresh and empty first: the library then has no data
# files, and each frame's decoding is a single empty line.
set(banner "SIFTSHOW Utility V1.0; sample host of the NetSift frame decoder\n")
set(box "SIFTSHOW.EXE: Continue ?\n")

function(fail message)
  message(FATAL_ERROR "siftshow in ${DIR}: ${message}")
endfunction()

# How often needle occurs in text.
function(count_of text needle result)
  string(LENGTH "${text}" whole)
  string(REPLACE "${needle}" "" rest "${text}")
  string(LENGTH "${rest}" left)
  string(LENGTH "${needle}" one)
  math(EXPR times "(${whole} - ${left}) / ${one}")
  set(${result} ${times} PARENT_SCOPE)
endfunction()

if(EMPTY_DIR)
  file(REMOVE_RECURSE "${DIR}")
  file(MAKE_DIRECTORY "${DIR}")
endif()

execute_process(COMMAND "${SIFTSHOW}" WORKING_DIRECTORY "${DIR}" INPUT_FILE /dev/null
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE code)
if(NOT code STREQUAL "0")
  fail("exit code ${code}, expected 0")
endif()

string(FIND "${out}" "${banner}" at)
if(NOT at EQUAL 0)
  fail("standard output does not begin with the banner line:\n${out}")
endif()
count_of("${err}" "${box}" boxes)
if(NOT boxes EQUAL 1)
  fail("the \"Continue ?\" box was shown ${boxes} times on standard error, expected once:\n${err}")
endif()
count_of("${out}" "Continue ?" boxes)
if(NOT boxes EQUAL 0)
  fail("the box reached standard output")
endif()

if(EMPTY_DIR)
  # Per frame: two line feeds, then the one empty line.
  if(NOT out STREQUAL "${banner}\n\n\n\n\n\n")
    fail("without data files expected the banner and two empty decodings, got:\n${out}")
  endif()
elseif(EXISTS "${DIR}/PROTOCOL.PTC" AND EXISTS "${DIR}/SYSTEM.BIN")
  if(NOT err STREQUAL box)
    fail("with both data files only the box belongs on standard error, got:\n${err}")
  endif()
  # The whole standard output, as reviewed against the frames' bytes; with the
  # environment variable NETSIFT_UPDATE_GOLDEN=1 it is written instead.
  if(EXPECTED)
    if("$ENV{NETSIFT_UPDATE_GOLDEN}" STREQUAL "1")
      file(WRITE "${EXPECTED}" "${out}")
    else()
      file(READ "${EXPECTED}" expected)
      if(NOT out STREQUAL expected)
        fail("standard output differs from ${EXPECTED}:\n${out}")
      endif()
    endif()
  endif()
endif()

# Once more with both streams in one file, to see where the box falls: after the first
# frame's lines and before the second frame's two line feeds, and never after the last.
set(merged_file "${DIR}/siftshow-merged.txt")
execute_process(COMMAND "${SIFTSHOW}" WORKING_DIRECTORY "${DIR}" INPUT_FILE /dev/null
  OUTPUT_FILE "${merged_file}" ERROR_FILE "${merged_file}" RESULT_VARIABLE code)
file(READ "${merged_file}" merged)
file(REMOVE "${merged_file}")
if(NOT code STREQUAL "0")
  fail("exit code ${code} with merged streams, expected 0")
endif()
string(FIND "${merged}" "${banner}" start)
string(FIND "${merged}" "${box}" boxAt)
if(start EQUAL -1 OR boxAt LESS start)
  fail("the box came before the banner:\n${merged}")
endif()
math(EXPR firstLength "${boxAt} - ${start}")
string(SUBSTRING "${merged}" ${start} ${firstLength} first)
string(LENGTH "${box}" boxLength)
math(EXPR secondAt "${boxAt} + ${boxLength}")
string(SUBSTRING "${merged}" ${secondAt} -1 second)
string(FIND "${first}" "${banner}\n\n" firstFrame)
string(FIND "${second}" "\n\n" secondFrame)
if(NOT firstFrame EQUAL 0 OR NOT secondFrame EQUAL 0 OR NOT "${first}${second}" STREQUAL "${out}")
  fail("expected banner, two line feeds and the first frame, the box, then two line feeds and "
       "the second frame; got:\n${merged}")
endif()
