# Headless, scripted and autopilot runs with no data folder of their own read the player's data and leave it
# byte for byte: preferences, advert log, the best run of a race, no new files. The player's home is a
# scratch folder seeded with such data.
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -P PlayersOwnDataCheck.cmake
file(REMOVE_RECURSE ${OUT})
set(data ${OUT}/home/.local/share/crumple)
file(MAKE_DIRECTORY ${data}/ghosts)
file(WRITE ${data}/prefs.json "{\"ints\": {\"AdConsent\": 1, \"CameraIndex0\": 2}}\n")
file(WRITE ${data}/ads.log "2026-12-24T16:30:05Z initialized\n")
# A poor best, so any run that could keep its own would.
file(WRITE ${data}/ghosts/Race1.jsonl
     "{\"format\": \"crumple-drive\", \"version\": 1, \"scene\": \"Race1\", \"fixedDeltaTime\": 0.02}\n")
foreach(step RANGE 0 2999)
  file(APPEND ${data}/ghosts/Race1.jsonl
       "{\"step\": ${step}, \"controls\": [0, 0, 0, 0, 0, 0], \"position\": [0, 0, 0], \"rotation\": [0, 0, 0, 1]}\n")
endforeach()
function(snapshot out)
  file(GLOB_RECURSE files RELATIVE ${OUT}/home LIST_DIRECTORIES true ${OUT}/home/*)
  set(lines "")
  foreach(f IN LISTS files)
    if(IS_DIRECTORY ${OUT}/home/${f})
      list(APPEND lines "${f}/")
    else()
      file(SHA256 ${OUT}/home/${f} sum)
      list(APPEND lines "${f} ${sum}")
    endif()
  endforeach()
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()
snapshot(before)
unset(ENV{CRUMPLE_DATA_DIR})
unset(ENV{XDG_DATA_HOME})
set(ENV{HOME} ${OUT}/home)
set(ENV{SDL_VIDEODRIVER} offscreen)
set(ENV{ALSOFT_DRIVERS} null)
set(runs
  "--headless|--scene|Race1|--autopilot|--seconds|60|--fixed-frame|0.02|--results|${OUT}/r.json|--until-outcome"
  "--headless|--scene|proving_ground|--input|tests/fixtures/input/player_drive.json|--seconds|3"
  "--headless|--scene|Crash1|--frames|30|--record-audio|${OUT}/a.wav")
foreach(run IN LISTS runs)
  string(REPLACE "|" ";" run "${run}")
  execute_process(COMMAND ${CRUMPLE} ${run} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "crumple ${run} exited with ${status}\n${err}")
  endif()
  snapshot(after)
  if(NOT after STREQUAL before)
    message(FATAL_ERROR "crumple ${run} changed the player's data:\nbefore ${before}\nafter  ${after}\n${err}")
  endif()
endforeach()
message(STATUS "three runs left the player's data as it was")
