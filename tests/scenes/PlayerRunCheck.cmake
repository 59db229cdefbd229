# The game executable as a player starts it, headless: the proving ground, a scripted keyboard that holds W
# for 10 s, steers, changes the view (C) and resets the car (R). Passes when the car covered more than 100 m
# and the chosen view was stored. The run keeps its preferences in a folder of its own.
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -P PlayerRunCheck.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/data)
set(ENV{CRUMPLE_DATA_DIR} ${OUT}/data)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
execute_process(
  COMMAND ${CRUMPLE} --headless --scene proving_ground --input tests/fixtures/input/player_drive.json
          --seconds 12 --telemetry ${OUT}/telemetry.csv
  WORKING_DIRECTORY ${SOURCE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "crumple exited with ${status}")
endif()

# Distance between the first and the last recorded position (x and z, whole metres are enough here).
file(STRINGS ${OUT}/telemetry.csv rows)
list(LENGTH rows count)
if(count LESS 3)
  message(FATAL_ERROR "telemetry has no rows")
endif()
list(GET rows 1 first)
list(GET rows -1 last)
function(whole_metres row out_x out_z)
  string(REPLACE "," ";" cells "${row}")
  list(GET cells 1 x)
  list(GET cells 3 z)
  string(REGEX REPLACE "\\..*" "" x "${x}")
  string(REGEX REPLACE "\\..*" "" z "${z}")
  set(${out_x} ${x} PARENT_SCOPE)
  set(${out_z} ${z} PARENT_SCOPE)
endfunction()
whole_metres("${first}" x0 z0)
whole_metres("${last}" x1 z1)
math(EXPR squared "(${x1} - ${x0}) * (${x1} - ${x0}) + (${z1} - ${z0}) * (${z1} - ${z0})")
if(squared LESS_EQUAL 10000)
  message(FATAL_ERROR "the car covered only sqrt(${squared}) m")
endif()

file(READ ${OUT}/data/prefs.json prefs)
string(JSON index ERROR_VARIABLE missing GET "${prefs}" ints CameraIndex0)
if(missing OR NOT index EQUAL 1)
  message(FATAL_ERROR "CameraIndex0 is '${index}', expected 1 after one change of view")
endif()
message(STATUS "covered sqrt(${squared}) m; CameraIndex0 = ${index}")
