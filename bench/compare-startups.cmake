# Runs vv-bench twice over the same files, once starting without the window system (the GUI
# application made only when metafile text first needs fonts) and once with the application made
# before the first file, and fails unless every line, pixel checksums included, is the same.
#   cmake -DBENCH=path/to/vv-bench -DMODE="decode" -DFILES="a;b;c" -P compare-startups.cmake
separate_arguments(mode_args UNIX_COMMAND "${MODE}")
foreach(start IN ITEMS lazy first)
  set(extra --checksum --threads 4)
  if(start STREQUAL "first")
    list(APPEND extra --gui-first)
  endif()
  execute_process(COMMAND ${BENCH} ${mode_args} ${extra} ${FILES}
                  OUTPUT_VARIABLE out_${start} RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vv-bench (${start}) exited with ${status}")
  endif()
  # The total line holds the time taken.
  string(REGEX REPLACE "total\t[^\n]*\n?" "" out_${start} "${out_${start}}")
endforeach()
if(NOT out_lazy STREQUAL out_first)
  message(FATAL_ERROR "the two start-ups differ:\n--- without the window system\n${out_lazy}--- with it\n${out_first}")
endif()
string(REGEX MATCHALL "sum [0-9a-f]+" sums "${out_lazy}")
list(LENGTH sums n)
message(STATUS "${n} pictures the same either way")
