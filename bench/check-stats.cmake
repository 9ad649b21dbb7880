# vv-bench stats (the statistics core, without the toolkit) and vv-bench stats-window (the scan as
# the statistics window runs it) print the same counts and write byte-identical reports for every
# fixture, named one by one and as a folder: the two share one behaviour.
#   cmake -DBENCH=path/to/vv-bench -DFIXTURES=tests/fixtures -DWORK=scratch-folder -P check-stats.cmake
file(GLOB_RECURSE files LIST_DIRECTORIES false ${FIXTURES}/*)
list(SORT files)
string(RANDOM LENGTH 8 tag)
set(root ${WORK}/check-stats-${tag})

# Runs one mode over the arguments in a program folder of its own; sets <out> to its counts and
# <out>_text, <out>_html to its reports.
function(scan out mode)
  set(data ${root}/${out})
  file(MAKE_DIRECTORY ${data})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${data} LC_ALL=C QT_QPA_PLATFORM=offscreen
                          ${BENCH} ${mode} ${ARGN}
                  OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vv-bench ${mode} exited with ${status}:\n${text}")
  endif()
  # The times, the grid (the window's alone) and the program folder differ by nature.
  string(REGEX REPLACE "(grid|scan) [^\n]*\n" "" text "${text}")
  string(REGEX REPLACE ", [0-9]+ ms\n" "\n" text "${text}")
  string(REPLACE "${data}" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
  file(READ ${data}/Morvane-Software/Vistrel-View/Report.Txt hex HEX)
  set(${out}_text "${hex}" PARENT_SCOPE)
  file(READ ${data}/Morvane-Software/Vistrel-View/Report.Html hex HEX)
  set(${out}_html "${hex}" PARENT_SCOPE)
endfunction()

function(compare what a b)
  if(NOT "${${a}}" STREQUAL "${${b}}")
    message(FATAL_ERROR "${what}: the two scans differ:\n--- stats\n${${a}}\n--- stats-window\n${${b}}")
  endif()
  foreach(report IN ITEMS text html)
    if(NOT "${${a}_${report}}" STREQUAL "${${b}_${report}}")
      message(FATAL_ERROR "${what}: the ${report} reports differ (${root})")
    endif()
  endforeach()
endfunction()

scan(core_files stats ${files})
scan(window_files stats-window ${files})
compare("every fixture" core_files window_files)
if(NOT core_files MATCHES "types [1-9]")
  message(FATAL_ERROR "nothing was counted:\n${core_files}")
endif()
scan(core_folder stats ${FIXTURES}/png)
scan(window_folder stats-window ${FIXTURES}/png)
compare("a folder" core_folder window_folder)
file(REMOVE_RECURSE ${root})
list(LENGTH files count)
message(STATUS "${count} fixtures scanned alike by both")
