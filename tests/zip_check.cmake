# cmake -DBUILD_DIR=<build tree> -DSOURCE_DIR=<source tree> -DWORK_DIR=<scratch directory>
#       -DPACKAGE=<name of the zip, without .zip> -DPROGRAMS=<program;...> -DEMULATOR=<command|...>
#       -DOBJDUMP=<objdump> -P zip_check.cmake
# Makes the Windows zip with cpack and checks it: exactly the programs, README.txt and
# LICENSE.txt in one folder, the texts with CR LF line ends, no program that needs a DLL beyond
# those of Windows, and velmora.exe from the zip, run under Wine on the demo module, printing the
# README's output with CR LF line ends.
function(fail)
  message(FATAL_ERROR ${ARGN})
endfunction()

# Fails unless the file holds exactly the text with a CR before every LF. The bytes are compared
# in hexadecimal: file(READ) and execute_process() of CMake give text with CR LF turned into LF.
function(expect_crlf_text file text what)
  string(REPLACE "\n" "\r\n" text "${text}")
  string(HEX "${text}" expected)
  file(READ ${file} bytes HEX)
  if(NOT bytes STREQUAL expected)
    file(READ ${file} content)
    fail("${what} is not the text expected with CR LF line ends:\n${content}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G ZIP --config ${BUILD_DIR}/CPackConfig.cmake -B ${WORK_DIR}
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  fail("cpack -G ZIP failed: ${status}\n${log}")
endif()
set(zip ${WORK_DIR}/${PACKAGE}.zip)
if(NOT EXISTS ${zip})
  file(GLOB made ${WORK_DIR}/*.zip)
  fail("no ${PACKAGE}.zip; cpack made: ${made}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${zip} OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("cannot list ${zip}")
endif()
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
list(FILTER listing EXCLUDE REGEX "/$")  # the folder itself
list(SORT listing)
set(expected ${PACKAGE}/LICENSE.txt ${PACKAGE}/README.txt)
string(REPLACE "|" ";" PROGRAMS "${PROGRAMS}")
foreach(program ${PROGRAMS})
  list(APPEND expected ${PACKAGE}/${program}.exe)
endforeach()
list(SORT expected)
if(NOT listing STREQUAL expected)
  fail("the zip holds\n  ${listing}\ninstead of\n  ${expected}")
endif()
message(STATUS "${PACKAGE}.zip: ${listing}")

set(unpacked ${WORK_DIR}/unpacked)
file(MAKE_DIRECTORY ${unpacked})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zip} WORKING_DIRECTORY ${unpacked} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  fail("cannot unpack ${zip}")
endif()
set(folder ${unpacked}/${PACKAGE})

foreach(text README.md:README.txt LICENSE:LICENSE.txt)
  string(REPLACE ":" ";" text ${text})
  list(GET text 0 source)
  list(GET text 1 packed)
  file(READ ${SOURCE_DIR}/${source} original)
  expect_crlf_text(${folder}/${packed} "${original}" "${packed} (${source})")
endforeach()

# Only the DLLs of Windows itself: the C++ library and the threads library are inside each .exe.
foreach(program ${PROGRAMS})
  execute_process(COMMAND ${OBJDUMP} -p ${folder}/${program}.exe OUTPUT_VARIABLE headers RESULT_VARIABLE status)
  string(REGEX MATCHALL "DLL Name: [^\n]+" dlls "${headers}")
  if(NOT status EQUAL 0 OR NOT dlls)
    fail("cannot read the imports of ${program}.exe")
  endif()
  foreach(dll ${dlls})
    string(REPLACE "DLL Name: " "" dll "${dll}")
    string(TOLOWER "${dll}" name)
    if(NOT name MATCHES "^(kernel32|msvcrt|user32|advapi32|shell32|ws2_32|ucrtbase|api-ms-win-[a-z0-9-]+)\\.dll$")
      fail("${program}.exe needs ${dll}, which Windows does not have")
    endif()
  endforeach()
endforeach()

# The README's first command, with the program from the zip.
file(READ ${SOURCE_DIR}/README.md readme)
set(lead "The first command above prints:\n\n```\n")
string(FIND "${readme}" "${lead}" start)
if(start EQUAL -1)
  fail("README.md has no output of its first command")
endif()
string(LENGTH "${lead}" length)
math(EXPR start "${start} + ${length}")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "```\n" end)
string(SUBSTRING "${rest}" 0 ${end} shown)
string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
execute_process(COMMAND ${EMULATOR} ${folder}/velmora.exe examples/demo.mod WORKING_DIRECTORY ${SOURCE_DIR}
                RESULT_VARIABLE status OUTPUT_FILE ${WORK_DIR}/demo.txt ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "")
  fail("velmora.exe from the zip failed: ${status}\n${errors}")
endif()
expect_crlf_text(${WORK_DIR}/demo.txt "${shown}" "the output of velmora.exe from the zip")
