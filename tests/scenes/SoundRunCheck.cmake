# Sound through the game executable: a window plays through an OpenAL device (OpenAL Soft's null output
# stands in for a sound card) and runs silent, with one information line, when no device opens; the same
# headless fixed-frame run records the same WAV twice; a recording that cannot be written is refused.
#   cmake -DCRUMPLE=<game executable> -DSOURCE=<source dir> -DOUT=<scratch dir> -P SoundRunCheck.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT}/data)
set(ENV{CRUMPLE_DATA_DIR} ${OUT}/data)
set(ENV{SDL_VIDEODRIVER} offscreen)

function(run_game drivers expect_status expect_text)
  set(ENV{ALSOFT_DRIVERS} ${drivers})
  execute_process(COMMAND ${CRUMPLE} ${ARGN} WORKING_DIRECTORY ${SOURCE} RESULT_VARIABLE status
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL ${expect_status})
    message(FATAL_ERROR "crumple ${ARGN} (ALSOFT_DRIVERS=${drivers}) exited with ${status}:\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "${expect_text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "crumple ${ARGN} (ALSOFT_DRIVERS=${drivers}) did not say \"${expect_text}\":\n${out}${err}")
  endif()
endfunction()

run_game(null 0 "Audio: playing through" --scene proving_ground --frames 20)
run_game(no-such-driver 0 "the game runs silent" --scene proving_ground --frames 20)

set(drive tests/fixtures/drive/launch_and_brake.json)
foreach(take a b)
  run_game(null 0 "" --headless --scene proving_ground --fixed-frame 0.02 --seconds 4 --drive ${drive}
           --record-audio ${OUT}/take_${take}.wav)
endforeach()
file(SIZE ${OUT}/take_a.wav size)
# 4 s of 48 kHz 16-bit stereo and a header.
if(size LESS 760000 OR size GREATER 800000)
  message(FATAL_ERROR "the recording holds ${size} bytes, not 4 s of sound")
endif()
file(SHA256 ${OUT}/take_a.wav a)
file(SHA256 ${OUT}/take_b.wav b)
if(NOT a STREQUAL b)
  message(FATAL_ERROR "two identical fixed-frame runs recorded different sound")
endif()

run_game(null 2 "--record-audio" --headless --frames 5 --record-audio ${OUT}/no/such/dir/take.wav)
