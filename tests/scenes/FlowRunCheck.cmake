# The game as a player goes through it, headless, through the game executable: four starts in one data
# folder, one per mode and per kind of device. The first answers the consent popup with the mouse; the later
# ones must not see it again (their first press would land on the popup and the run would go nowhere).
# Each run goes title -> map -> a mode's list -> its first level -> drives to the finish -> a panel button,
# and its --results must list exactly the scenes and outcomes expected.
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -P FlowRunCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunCheck.cmake)
run_check_prepare()

# name | seconds | extra flag (- for none) | expected scene:outcome list
set(runs
  "crash_mouse|24|-|MainScene:running,Map:running,CrashLevels:running,Crash1:finished,Crash2:running"
  "pursuit_keyboard|31|-|MainScene:running,Map:running,PursuitLevels:running,Map:running,PursuitLevels:running,Pursuit1:finished,Pursuit2:running"
  # The racing panel has the focus on Next; one step right is Levels, the Race list.
  "race_pad|26|-|MainScene:running,Map:running,RaceLevels:running,Race1:finished,RaceLevels:running"
  "ramp_touch|26|--mobile|MainScene:running,Map:running,RampLevels:running,Ramp1:finished,RampLevels:running,Map:running")

foreach(run IN LISTS runs)
  string(REPLACE "|" ";" parts "${run}")
  list(GET parts 0 name)
  list(GET parts 1 seconds)
  list(GET parts 2 flag)
  list(GET parts 3 expected)
  if(flag STREQUAL "-")
    set(flag "")
  endif()
  execute_process(
    COMMAND ${CRUMPLE} --headless ${flag} --fixed-frame 0.016666667 --seconds ${seconds} --window 1280x720
            --input tests/fixtures/input/flow/${name}.json --results ${OUT}/${name}.json
    WORKING_DIRECTORY ${SOURCE}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: crumple exited with ${status}")
  endif()
  file(READ ${OUT}/${name}.json doc)
  string(JSON count LENGTH "${doc}" visited)
  set(seen "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON scene GET "${doc}" visited ${i} scene)
    string(JSON outcome GET "${doc}" visited ${i} outcome)
    list(APPEND seen "${scene}:${outcome}")
  endforeach()
  string(REPLACE ";" "," seen "${seen}")
  if(NOT seen STREQUAL expected)
    message(FATAL_ERROR "${name}: went through\n  ${seen}\nexpected\n  ${expected}")
  endif()
  message(STATUS "${name}: ${seen}")
endforeach()

# The answer given in the first run is kept, and the popup was shown only then.
file(READ ${OUT}/data/prefs.json prefs)
string(JSON consent ERROR_VARIABLE missing GET "${prefs}" ints AdConsent)
if(missing OR NOT consent EQUAL 1)
  message(FATAL_ERROR "AdConsent is '${consent}', expected 1 (given in the first run)")
endif()
file(STRINGS ${OUT}/data/ads.log shown REGEX "consent popup shown$")
list(LENGTH shown times)
if(NOT times EQUAL 1)
  message(FATAL_ERROR "the consent popup was shown ${times} times over four starts, expected once")
endif()
file(STRINGS ${OUT}/data/ads.log closed REGEX "Consent Popup Closed$")
list(LENGTH closed closes)
if(NOT closes EQUAL 4)
  message(FATAL_ERROR "\"Consent Popup Closed\" logged ${closes} times, expected once per start")
endif()
