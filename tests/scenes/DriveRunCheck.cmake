# The headless driving interface through the game executable: a drive file on the proving ground with
# telemetry (full throttle for 8 s, then full brake), and a malformed drive file (exit status 2, the file
# and the JSON place named).
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -P DriveRunCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunCheck.cmake)
run_check_prepare()

run_crumple(--headless --scene proving_ground --drive tests/fixtures/drive/launch_and_brake.json --seconds 14
            --fixed-frame 0.02 --telemetry ${OUT}/telemetry.csv)
file(STRINGS ${OUT}/telemetry.csv rows)
list(LENGTH rows count)
list(GET rows 0 header)
if(NOT header MATCHES "^t,x,y,z,speed,rpm,gear,acceleration,brake,steer_angle,velocity_angle,grounded")
  message(FATAL_ERROR "unexpected telemetry header: ${header}")
endif()
# One row per fixed step of 14 s (give or take the last frame), after the header.
if(count LESS 690 OR count GREATER 712)
  message(FATAL_ERROR "telemetry has ${count} lines, expected about 701")
endif()
# Fastest speed (whole m/s) and the speed at the end.
set(top 0)
foreach(row IN LISTS rows)
  string(REPLACE "," ";" cells "${row}")
  list(GET cells 4 speed)
  if(speed MATCHES "^[0-9]")
    string(REGEX REPLACE "\\..*" "" whole "${speed}")
    if(whole GREATER top)
      set(top ${whole})
    endif()
  endif()
endforeach()
list(GET rows -1 last)
string(REPLACE "," ";" cells "${last}")
list(GET cells 4 final)
string(REGEX REPLACE "\\..*" "" final "${final}")
if(top LESS 24)
  message(FATAL_ERROR "the scripted throttle reached only ${top} m/s")
endif()
if(NOT final EQUAL 0)
  message(FATAL_ERROR "the scripted brake left the car at ${final} m/s")
endif()
message(STATUS "top ${top} m/s, stopped; ${count} telemetry lines")

execute_process(
  COMMAND ${CRUMPLE} --headless --scene proving_ground --drive tests/fixtures/drive/malformed.json --seconds 1
  WORKING_DIRECTORY ${SOURCE}
  RESULT_VARIABLE status
  ERROR_VARIABLE errors
  OUTPUT_VARIABLE output)
if(NOT status EQUAL 2)
  message(FATAL_ERROR "a malformed drive file exited with ${status}, expected 2")
endif()
if(NOT "${errors}${output}" MATCHES "tests/fixtures/drive/malformed.json: /timeline/1/Horizontal: ")
  message(FATAL_ERROR "the error does not name the file and the place: ${errors}${output}")
endif()

# In a level with rivals placed before the player's car, the drive, the recording and the telemetry are the
# player's: the log, the record's header and the telemetry's start on the player's grid slot say so.
execute_process(
  COMMAND ${CRUMPLE} --headless --scene Race1 --drive tests/fixtures/drive/launch_and_brake.json
          --seconds 1 --fixed-frame 0.02 --telemetry ${OUT}/race.csv --record ${OUT}/race.jsonl
  WORKING_DIRECTORY ${SOURCE}
  RESULT_VARIABLE status
  ERROR_VARIABLE err)
file(STRINGS ${OUT}/race.jsonl header LIMIT_COUNT 1)
string(JSON car GET "${header}" car)
file(STRINGS ${OUT}/race.csv rows LIMIT_COUNT 2)
list(GET rows 1 first)
string(REPLACE "," ";" cells "${first}")
list(GET cells 1 x)
list(GET cells 3 z)
if(NOT status EQUAL 0 OR NOT err MATCHES "\\[Sedan\\] driven by" OR NOT car STREQUAL "Sedan"
   OR NOT x MATCHES "^4\\.4|^4\\.5" OR NOT z MATCHES "^1[12]\\.")
  message(FATAL_ERROR "Race1: the scripted run did not act on the player's car (status ${status}, record car "
                      "${car}, telemetry starts at ${x},${z})\n${err}")
endif()
