# --record and --replay through the game executable: a keyboard drive on the proving ground is recorded with
# its telemetry; replaying the recording gives byte-identical telemetry, and recording the replay gives the
# same recording. A broken recording is refused (status 2, the file and line named).
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -P RecordReplayCheck.cmake
include(${CMAKE_CURRENT_LIST_DIR}/RunCheck.cmake)
run_check_prepare()

function(run)
  execute_process(COMMAND ${CRUMPLE} ${ARGN} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status
                  ERROR_VARIABLE err OUTPUT_QUIET)
  set(status ${status} PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

run(--headless --scene proving_ground --fixed-frame 0.02 --seconds 12
    --input tests/fixtures/input/keyboard_tap.json --record ${OUT}/drive.jsonl --telemetry ${OUT}/played.csv)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "recording run exited with ${status}: ${err}")
endif()
# The scene and the frame come from the recording itself.
run(--headless --seconds 12 --replay ${OUT}/drive.jsonl --telemetry ${OUT}/replayed.csv
    --record ${OUT}/again.jsonl)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "replay exited with ${status}: ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/played.csv ${OUT}/replayed.csv
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "the replay's telemetry differs from the recorded run's")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/drive.jsonl ${OUT}/again.jsonl
                RESULT_VARIABLE differ)
if(differ)
  message(FATAL_ERROR "recording the replay did not give the same recording")
endif()
# The drive really steered and braked (not a recording of nothing).
file(READ ${OUT}/drive.jsonl text)
if(NOT text MATCHES "\"controls\": \\[1, 0, 1, 0, 0, 0\\]" OR NOT text MATCHES "\"controls\": \\[0, 1,")
  message(FATAL_ERROR "the recording lacks the steering and braking of the keyboard drive")
endif()

file(WRITE ${OUT}/broken.jsonl "{\"format\": \"crumple-drive\", \"version\": 1, \"scene\": \"proving_ground\", \"fixedDeltaTime\": 0.02}\n{\"step\": 0, \"controls\": [1, 0]}\n")
run(--headless --seconds 1 --replay ${OUT}/broken.jsonl)
if(NOT status EQUAL 2 OR NOT err MATCHES "broken.jsonl: line 2: \"controls\" must be an array of 6 numbers")
  message(FATAL_ERROR "a broken recording gave status ${status}: ${err}")
endif()
