#!/usr/bin/env bash
# Bad flags and bad files through the game executable: each case exits with its status and says what is
# wrong; none crashes, hangs or passes as success.
#   BadInputRunCheck.sh <game executable> <source dir> <scratch dir>
set -u
crumple=$1 source=$2 out=$3
rm -rf "$out" && mkdir -p "$out/data"
export CRUMPLE_DATA_DIR="$out/data" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
cd "$source" || exit 1

drive=tests/fixtures/drive/launch_and_brake.json
cp "$drive" "$out/drive.json"
mkfifo "$out/pipe"
printf '' >"$out/empty.json"
printf '{"events": [{"t": 0, "key": "W", "down": tr' >"$out/truncated.json"
printf '{"events": [{"t": NaN, "key": "W", "down": true}]}' >"$out/nan.json"
printf '[{"t": 0, "key": "W", "down": true}]' >"$out/shape.json"
printf '{"events": [{"t": 0, "key": "Spcae", "down": true}]}' >"$out/bad_event.json"
printf '{"events": [{"t": 1e400, "key": "W", "down": true}]}' >"$out/input_overflow.json"
printf '{"timeline": [{"t": 1e400}]}' >"$out/drive_overflow.json"

run="--headless --scene proving_ground"
failures=0
# status | arguments | text expected on stderr
while IFS='|' read -r status args expected; do
  [ -z "$status" ] && continue
  actual=$(cd "$source" && eval timeout 60 "\"$crumple\"" $args 2>&1 >/dev/null)
  code=$?
  if [ "$code" != "$status" ] || [[ "$actual" != *"$expected"* ]]; then
    echo "FAILED: crumple $args"
    echo "  expected status $status and '$expected'"
    echo "  got status $code: $(echo "$actual" | tail -3)"
    failures=$((failures + 1))
  fi
done <<CASES
2|$run --fixed-frame 1e-300 --seconds 1|bad value '1e-300' for option '--fixed-frame' (seconds from 0.0001 to 1)
2|$run --fixed-frame 0|for option '--fixed-frame'
2|$run --fixed-frame nan|for option '--fixed-frame'
2|$run --frames 1e9|for option '--frames'
2|$run --frames 99999999999999999999|for option '--frames'
2|$run --seconds inf|for option '--seconds'
2|$run --seconds 1e12|for option '--seconds'
2|$run --drive $out/drive.json --telemetry $out/drive.json|is the --drive file of this run
2|$run --input $out/drive.json --log $out/./drive.json|is the --input file of this run
2|$run --telemetry $out/t.csv --screenshot $out/t.csv|name the same file
2|$run --telemetry $out/pipe --frames 1|is a pipe, not a regular file
2|$run --log $out/pipe --frames 1|is a pipe, not a regular file
2|$run --telemetry $out --frames 1|is a folder, not a regular file
2|$run --input $out/missing.json --frames 1|cannot read the input script
2|$run --input $out/empty.json --frames 1|line 1, column 1: not valid JSON
2|$run --input $out/truncated.json --frames 1|not valid JSON
2|$run --input $out/nan.json --frames 1|line 1, column 19: not valid JSON
2|$run --input $out/shape.json --frames 1|/events: expected
2|$run --input $out/bad_event.json --frames 1|the input script is refused
2|$run --input $out/input_overflow.json --frames 1|number overflow
2|$run --drive $out/drive_overflow.json --frames 1|line 1, column 21: not valid JSON (number overflow
2|$run --drive $out/pipe --frames 1|cannot
CASES

# A full disk, played by a file-size limit of 1 KB: the short telemetry is reported and the run fails.
actual=$(bash -c "ulimit -f 1; exec \"$crumple\" $run --seconds 2 --fixed-frame 0.02 --telemetry $out/full.csv" 2>&1)
code=$?
if [ "$code" = 0 ] || [[ "$actual" != *"full.csv: could not be written"* ]]; then
  echo "FAILED: a telemetry file that cannot be written whole exited $code: $(echo "$actual" | tail -2)"
  failures=$((failures + 1))
fi

# Started from another folder, the game still finds its assets beside the executable.
actual=$(cd "$out" && "$crumple" --validate 2>&1)
code=$?
if [ "$code" != 0 ] || [[ "$actual" != *", 0 errors"* ]] || [[ "$actual" == *" 0 scenes"* ]]; then
  echo "FAILED: --validate from another folder exited $code: $(echo "$actual" | tail -2)"
  failures=$((failures + 1))
fi

# --validate reads what the game reads: a broken mesh, drive file and bindings file are each reported.
cp -r assets "$out/assets"
printf '{"generator": "Sphere", "segments": 1e30}' >"$out/assets/meshes/ball.json"
printf '{"timeline": [{"t": 0, "Acceleration": 2}]}' >"$out/assets/drives/demo.json"
sed -i '0,/"gravity": [0-9.]*/s//"gravity": 1e400/' "$out/assets/input/bindings.json"
# A race route with one waypoint at 1e30 m used to hang the level at its start.
sed -i '/"id": "route_wp1"/,/\]/ s/^\( *\)10\.0$/\11e30/' "$out/assets/scenes/Race1.json"
actual=$("$crumple" --validate --assets "$out/assets" 2>&1)
code=$?
for expected in "ball.json\" could not be loaded: /segments must be a whole number" \
                "demo.json: /timeline/0/Acceleration" "bindings.json: line" \
                "Race1.json: /objects/" "/transform/position: z = 1e+30 is outside the sensible range"; do
  if [ "$code" != 1 ] || [[ "$actual" != *"$expected"* ]]; then
    echo "FAILED: --validate of broken assets exited $code without '$expected'"
    failures=$((failures + 1))
  fi
done

# A scene that was asked for and cannot be loaded fails the run in every mode; none opens another instead.
cp -r assets "$out/broken"
printf '{"objects": [' >"$out/broken/scenes/Crash1.json"
printf '[]' >"$out/broken/scenes/proving_ground.json"
scenes="--assets $out/broken --fixed-frame 0.02 --frames 5"
while IFS='|' read -r args; do
  [ -z "$args" ] && continue
  actual=$(eval timeout 60 "\"$crumple\"" $scenes $args 2>&1 >/dev/null)
  code=$?
  if [ "$code" != 1 ] || [[ "$actual" != *"that was asked for could not be loaded"* ]] ||
    [[ "$actual" == *"MainScene"* ]]; then
    echo "FAILED: a scene that cannot load, crumple $args exited $code: $(echo "$actual" | tail -2)"
    failures=$((failures + 1))
  fi
done <<CASES
--headless --scene Crash1
--headless --scene 6
--scene Crash1
--headless --scene proving_ground --autopilot
--headless --scene proving_ground --drive $drive --telemetry $out/broken.csv
CASES

# The level itself starts (the far point refused, the route short again) and runs to its end.
actual=$(timeout 60 "$crumple" --headless --assets "$out/assets" --scene Race1 --autopilot --frames 100 2>&1)
code=$?
if [ "$code" != 0 ] || [[ "$actual" != *"is outside the sensible range"* ]]; then
  echo "FAILED: Race1 with a waypoint at 1e30 m exited $code: $(echo "$actual" | tail -2)"
  failures=$((failures + 1))
fi
# Values beyond any sensible range and a repeated key: each is an error with its place.
actual=$("$crumple" --validate --assets tests/fixtures/out_of_range 2>&1)
code=$?
for expected in "/objects/0/children/1/transform/position: z = 2.14748e+09 is outside" \
                "/objects/1/transform/scale: x = 1e+12 is outside" \
                "/objects/2/components/0/fields/size: x = -1 is outside" \
                "/objects/3/components/0/fields/fontSize: -2.14748e+09 is outside" \
                "/objects/4/components/0/fields/emission/burstCount: 1e+07 is outside" \
                "RepeatedKey.json: /objects/0/components/0/fields/size: the key \"size\" appears twice"; do
  if [ "$code" != 1 ] || [[ "$actual" != *"$expected"* ]]; then
    echo "FAILED: --validate of out-of-range values exited $code without '$expected'"
    failures=$((failures + 1))
  fi
done

[ "$failures" = 0 ] && echo "all bad-input runs behaved"
exit "$failures"
