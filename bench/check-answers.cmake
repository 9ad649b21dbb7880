# vv-bench info (the measuring core without the toolkit, which opens the engine as a module for
# GEM and WMF files) answers for every fixture as the engine did: tests/engine/measure-answers.tsv.
#   cmake -DBENCH=path/to/vv-bench -DFIXTURES=tests/fixtures -DANSWERS=tests/engine/measure-answers.tsv -P check-answers.cmake
execute_process(COMMAND ${BENCH} info --threads 3 --recursive ${FIXTURES} OUTPUT_VARIABLE text RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "vv-bench info exited with ${status}")
endif()
string(REGEX REPLACE "total\t[^\n]*\n?" "" text "${text}")
string(REPLACE "${FIXTURES}/" "" text "${text}")
file(READ ${ANSWERS} expected)
string(REGEX REPLACE "#[^\n]*\n" "" expected "${expected}")
if(NOT text STREQUAL expected)
  file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/check-answers-got.tsv "${text}")
  message(FATAL_ERROR "vv-bench info differs from ${ANSWERS}; its answers are in ${CMAKE_CURRENT_BINARY_DIR}/check-answers-got.tsv")
endif()
message(STATUS "every fixture answers as before")
