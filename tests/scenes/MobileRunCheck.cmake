# The game executable as a phone player starts it, headless (1280x720): the steering-wheel scheme chosen,
# fingers on the on-screen throttle and the wheel from a touch script. Passes when the sedan covered more
# than 100 m and turned.
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -P MobileRunCheck.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/data)
file(WRITE ${OUT}/data/prefs.json "{\"ints\": {\"MobileControlsIndex\": 1}}\n")
set(ENV{CRUMPLE_DATA_DIR} ${OUT}/data)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
execute_process(
  COMMAND ${CRUMPLE} --headless --mobile --scene proving_ground --input tests/fixtures/input/mobile_touch_drive.json
          --seconds 12 --fixed-frame 0.02 --telemetry ${OUT}/telemetry.csv
  WORKING_DIRECTORY ${SOURCE}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "crumple exited with ${status}")
endif()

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
# Turning right moves the car off the straight's centre line towards +x.
math(EXPR drift "${x1} - ${x0}")
if(drift LESS 2)
  message(FATAL_ERROR "the wheel did not turn the car (x moved ${drift} m)")
endif()
message(STATUS "covered sqrt(${squared}) m, ${drift} m to the right")
