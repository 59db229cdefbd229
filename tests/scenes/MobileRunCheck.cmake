# The game executable as a phone player starts it, headless (1280x720): the steering-wheel scheme chosen,
# fingers on the on-screen throttle and the wheel from a touch script. Passes when the sedan covered more
# than 100 m and turned.
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -P MobileRunCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunCheck.cmake)
run_check_prepare()
file(WRITE ${OUT}/data/prefs.json "{\"ints\": {\"MobileControlsIndex\": 1}}\n")
run_crumple(--headless --mobile --scene proving_ground --input tests/fixtures/input/mobile_touch_drive.json
            --seconds 12 --fixed-frame 0.02 --telemetry ${OUT}/telemetry.csv)

telemetry_travel(${OUT}/telemetry.csv squared x0 x1)
if(squared LESS_EQUAL 10000)
  message(FATAL_ERROR "the car covered only sqrt(${squared}) m")
endif()
# Turning right moves the car off the straight's centre line towards +x.
math(EXPR drift "${x1} - ${x0}")
if(drift LESS 2)
  message(FATAL_ERROR "the wheel did not turn the car (x moved ${drift} m)")
endif()
message(STATUS "covered sqrt(${squared}) m, ${drift} m to the right")
