# What the run checks of the game executable share: a scratch folder with a data folder of its own (never the
# player's), the headless drivers, one run of the game that must succeed, and reading its telemetry.
#   include(${CMAKE_CURRENT_LIST_DIR}/RunCheck.cmake) from a script run with -DCRUMPLE, -DSOURCE and -DOUT.

# Empties OUT and points the game at OUT/data, headless video and null sound.
macro(run_check_prepare)
  file(REMOVE_RECURSE ${OUT})
  file(MAKE_DIRECTORY ${OUT}/data)
  set(ENV{CRUMPLE_DATA_DIR} ${OUT}/data)
  set(ENV{SDL_VIDEODRIVER} offscreen)
  set(ENV{ALSOFT_DRIVERS} null)
endmacro()

# Runs the game from the source folder with the given arguments; any exit status but 0 fails the check.
function(run_crumple)
  execute_process(COMMAND ${CRUMPLE} ${ARGN} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "crumple exited with ${status}")
  endif()
endfunction()

# The x and z of a telemetry row, cut to whole metres (enough for the distances checked here).
function(whole_metres row out_x out_z)
  string(REPLACE "," ";" cells "${row}")
  list(GET cells 1 x)
  list(GET cells 3 z)
  string(REGEX REPLACE "\\..*" "" x "${x}")
  string(REGEX REPLACE "\\..*" "" z "${z}")
  set(${out_x} ${x} PARENT_SCOPE)
  set(${out_z} ${z} PARENT_SCOPE)
endfunction()

# Reads FILE's telemetry and gives the whole-metre x and z of its first and last rows and the squared
# distance between them; a telemetry without rows fails the check.
function(telemetry_travel file out_squared out_x0 out_x1)
  file(STRINGS ${file} rows)
  list(LENGTH rows count)
  if(count LESS 3)
    message(FATAL_ERROR "telemetry has no rows")
  endif()
  list(GET rows 1 first)
  list(GET rows -1 last)
  whole_metres("${first}" x0 z0)
  whole_metres("${last}" x1 z1)
  math(EXPR squared "(${x1} - ${x0}) * (${x1} - ${x0}) + (${z1} - ${z0}) * (${z1} - ${z0})")
  set(${out_squared} ${squared} PARENT_SCOPE)
  set(${out_x0} ${x0} PARENT_SCOPE)
  set(${out_x1} ${x1} PARENT_SCOPE)
endfunction()
