# The autopilot through the game executable: five minutes on ai_track must complete laps and exit 0, with
# every car recorded by --telemetry-all; on a scene without a route it says so and the run fails (status 1).
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -P AutopilotRunCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunCheck.cmake)
run_check_prepare()
execute_process(
  COMMAND ${CRUMPLE} --headless --scene ai_track --autopilot --seconds 300 --fixed-frame 0.02
          --telemetry-all ${OUT}/cars
  WORKING_DIRECTORY ${SOURCE}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "crumple exited with ${status}:\n${err}")
endif()
if(NOT err MATCHES "Autopilot: \\[Player Sedan\\] drives route RaceRoute")
  message(FATAL_ERROR "the autopilot did not say which route it took:\n${err}")
endif()
if(NOT err MATCHES "Autopilot: \\[Player Sedan\\] lap 2 in")
  message(FATAL_ERROR "the autopilot did not complete two laps in 300 s:\n${err}")
endif()
file(GLOB recorded ${OUT}/cars/*.csv)
list(LENGTH recorded cars)
if(cars LESS 7)
  message(FATAL_ERROR "--telemetry-all wrote ${cars} files, expected one per car (7)")
endif()
file(STRINGS ${OUT}/cars/Player_Sedan.csv header LIMIT_COUNT 1)
if(NOT header MATCHES ",lap,route_progress(,|$)")
  message(FATAL_ERROR "telemetry lacks the lap and route progress columns: ${header}")
endif()

execute_process(
  COMMAND ${CRUMPLE} --headless --scene proving_ground --autopilot --seconds 1
  WORKING_DIRECTORY ${SOURCE}
  RESULT_VARIABLE status
  ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "Autopilot: \\[Sedan\\] the scene has no route")
  message(FATAL_ERROR "a scene without a route: status ${status}\n${err}")
endif()
