# cmake -DBUILD_DIR=<build tree> -DPREFIX=<empty directory> -P install_check.cmake
# Installs the build into PREFIX and checks that the programs and their manual pages are in
# place and that the installed programs run.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
foreach(file bin/velmora share/man/man1/velmora.1.gz bin/velmora-world share/man/man1/velmora-world.1.gz
             bin/velmora-preview share/man/man1/velmora-preview.1.gz
             bin/velmora-survey share/man/man1/velmora-survey.1.gz)
  if(NOT EXISTS ${PREFIX}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
execute_process(COMMAND ${PREFIX}/bin/velmora --help RESULT_VARIABLE status OUTPUT_VARIABLE usage)
if(NOT status EQUAL 0 OR NOT usage MATCHES "^velmora - Converts .mod music")
  message(FATAL_ERROR "the installed program does not run: ${status}")
endif()
execute_process(COMMAND ${PREFIX}/bin/velmora-world --help RESULT_VARIABLE status OUTPUT_VARIABLE usage)
if(NOT status EQUAL 0 OR NOT usage MATCHES "^velmora-world - Puts ZZT-OOP code")
  message(FATAL_ERROR "the installed velmora-world does not run: ${status}")
endif()
execute_process(COMMAND ${PREFIX}/bin/velmora-preview --help RESULT_VARIABLE status OUTPUT_VARIABLE usage)
if(NOT status EQUAL 0 OR NOT usage MATCHES "^velmora-preview - Plays the ZZT-OOP code")
  message(FATAL_ERROR "the installed velmora-preview does not run: ${status}")
endif()
execute_process(COMMAND ${PREFIX}/bin/velmora-survey --help RESULT_VARIABLE status OUTPUT_VARIABLE usage)
if(NOT status EQUAL 0 OR NOT usage MATCHES "^velmora-survey - Shows what each channel")
  message(FATAL_ERROR "the installed velmora-survey does not run: ${status}")
endif()
