# One level driven by the autopilot through the game executable: it must end with the outcome "finished"
# within its budget of game seconds (a finish, goal or escape panel shown for the player's car).
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -DLEVEL=<scene name>
#         -DBUDGET=<game seconds> -P LevelRunCheck.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/data)
set(ENV{CRUMPLE_DATA_DIR} ${OUT}/data)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
execute_process(
  COMMAND ${CRUMPLE} --headless --scene ${LEVEL} --autopilot --seconds ${BUDGET} --fixed-frame 0.02
          --results ${OUT}/results.json --until-outcome
  WORKING_DIRECTORY ${SOURCE}
  RESULT_VARIABLE status
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${LEVEL}: crumple exited with ${status}:\n${err}")
endif()
file(READ ${OUT}/results.json results)
string(JSON outcome GET ${results} outcome)
if(NOT outcome STREQUAL "finished")
  string(REGEX MATCHALL "Autopilot:[^\n]*" drive "${err}")
  message(FATAL_ERROR "${LEVEL}: outcome ${outcome} after ${BUDGET} s, expected finished\n${drive}\n${results}")
endif()
string(JSON at GET ${results} time)
message(STATUS "${LEVEL}: finished at ${at} s of ${BUDGET} s")
# A race's goal reports the player's place among the cars that crossed it.
if(LEVEL MATCHES "^Race")
  string(JSON place GET ${results} place)
  if(NOT place MATCHES "^[1-9]$")
    message(FATAL_ERROR "${LEVEL}: the goal reported no place (${place})\n${results}")
  endif()
  message(STATUS "${LEVEL}: place ${place}")
endif()
