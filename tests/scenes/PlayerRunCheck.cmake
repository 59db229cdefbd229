# The game executable as a player starts it, headless: the proving ground, a scripted keyboard that holds W
# for 10 s, steers, changes the view (C) and resets the car (R). Passes when the car covered more than 100 m
# and the chosen view was stored. The run keeps its preferences in a folder of its own.
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -P PlayerRunCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunCheck.cmake)
run_check_prepare()
run_crumple(--headless --scene proving_ground --input tests/fixtures/input/player_drive.json --seconds 12
            --telemetry ${OUT}/telemetry.csv)

# Distance between the first and the last recorded position.
telemetry_travel(${OUT}/telemetry.csv squared x0 x1)
if(squared LESS_EQUAL 10000)
  message(FATAL_ERROR "the car covered only sqrt(${squared}) m")
endif()

file(READ ${OUT}/data/prefs.json prefs)
string(JSON index ERROR_VARIABLE missing GET "${prefs}" ints CameraIndex0)
if(missing OR NOT index EQUAL 1)
  message(FATAL_ERROR "CameraIndex0 is '${index}', expected 1 after one change of view")
endif()
message(STATUS "covered sqrt(${squared}) m; CameraIndex0 = ${index}")
