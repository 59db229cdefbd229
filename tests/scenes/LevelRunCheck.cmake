# One level driven by the autopilot through the game executable: it must end with the outcome "finished"
# within its budget of game seconds (a finish, goal or escape panel shown for the player's car).
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -DLEVEL=<scene name>
#         -DBUDGET=<game seconds> -P LevelRunCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunCheck.cmake)
run_check_prepare()
# In a pursuit every car is recorded, to show the police gave chase; the drag race's run seeds a ghost.
set(extra "")
if(LEVEL MATCHES "^Pursuit")
  set(extra --telemetry-all ${OUT}/cars)
elseif(LEVEL STREQUAL "Race1")
  set(extra --record ${OUT}/run.jsonl)
endif()
execute_process(
  COMMAND ${CRUMPLE} --headless --scene ${LEVEL} --autopilot --seconds ${BUDGET} --fixed-frame 0.02
          --results ${OUT}/results.json --until-outcome ${extra}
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
  # An autopilot run is not the player's own: it never becomes the level's best.
  set(ghost ${OUT}/data/ghosts/${LEVEL}.jsonl)
  if(EXISTS ${ghost} OR NOT err MATCHES "RaceGhost: [0-9.]+ s, not the player's own run")
    message(FATAL_ERROR "${LEVEL}: the autopilot's run was kept as the best (${ghost})\n${err}")
  endif()
  # The drag race again, against a best seeded from the first run's recording: raced, and left byte for byte.
  if(LEVEL STREQUAL "Race1")
    file(MAKE_DIRECTORY ${OUT}/data/ghosts)
    file(COPY_FILE ${OUT}/run.jsonl ${ghost})
    file(SHA256 ${ghost} seeded)
    execute_process(
      COMMAND ${CRUMPLE} --headless --scene ${LEVEL} --autopilot --seconds ${BUDGET} --fixed-frame 0.02
              --results ${OUT}/again.json --until-outcome
      WORKING_DIRECTORY ${SOURCE}
      RESULT_VARIABLE status
      ERROR_VARIABLE again)
    file(SHA256 ${ghost} after)
    if(NOT status EQUAL 0 OR NOT again MATCHES "RaceGhost: racing the best run of ${LEVEL}"
       OR NOT again MATCHES "the best is left as it is" OR NOT seeded STREQUAL after)
      message(FATAL_ERROR "${LEVEL}: the second try did not race the seeded best, or changed it (${status})\n${again}")
    endif()
  endif()
endif()
# Every police car drove off after the player (a pursuer that never noticed its target stays where it started).
if(LEVEL MATCHES "^Pursuit")
  file(GLOB police ${OUT}/cars/Police_*.csv)
  if(NOT police)
    message(FATAL_ERROR "${LEVEL}: no police car was recorded")
  endif()
  foreach(car IN LISTS police)
    file(STRINGS ${car} rows)
    list(GET rows 1 first)
    list(GET rows -1 last)
    string(REPLACE "," ";" first "${first}")
    string(REPLACE "," ";" last "${last}")
    list(GET first 3 z0)
    list(GET last 3 z1)
    list(GET first 1 x0)
    list(GET last 1 x1)
    # Whole metres are enough to tell a chase from a car that stayed put.
    string(REGEX REPLACE "\\..*" "" ix0 "${x0}")
    string(REGEX REPLACE "\\..*" "" ix1 "${x1}")
    string(REGEX REPLACE "\\..*" "" iz0 "${z0}")
    string(REGEX REPLACE "\\..*" "" iz1 "${z1}")
    math(EXPR d2 "(${ix1} - ${ix0}) * (${ix1} - ${ix0}) + (${iz1} - ${iz0}) * (${iz1} - ${iz0})")
    # 15 m: the police wait out the countdown and the player's head start, and Pursuit 1's escape comes
    # some 6 s after they are let go.
    if(d2 LESS 225)
      get_filename_component(name ${car} NAME_WE)
      message(FATAL_ERROR "${LEVEL}: ${name} moved less than 15 m (from ${x0},${z0} to ${x1},${z1})")
    endif()
  endforeach()
endif()
