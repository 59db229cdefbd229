#!/usr/bin/env bash
# A run killed while it writes --telemetry and --record leaves each file as it was before, or whole: never
# a cut one. Five runs are killed at random moments; then a run that ends normally replaces both files
# whole and clears the temporary files the killed runs left.
#   KilledRunCheck.sh <game executable> <source dir> <scratch dir>
set -u
crumple=$1 source=$2 out=$3
rm -rf "$out" && mkdir -p "$out/data"
export CRUMPLE_DATA_DIR="$out/data" SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
cd "$source" || exit 1
printf 'the telemetry of an earlier run\n' >"$out/t.csv"
printf 'the recording of an earlier run\n' >"$out/r.jsonl"
old_t=$(sha256sum <"$out/t.csv") old_r=$(sha256sum <"$out/r.jsonl")
run=(--headless --scene proving_ground --drive tests/fixtures/drive/launch_and_brake.json --fixed-frame 0.02
  --telemetry "$out/t.csv" --record "$out/r.jsonl")
failures=0
fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
for round in 1 2 3 4 5; do
  # Far longer than the kill lets it run: it is killed while it writes.
  "$crumple" "${run[@]}" --seconds 3600 2>/dev/null &
  pid=$!
  sleep "0.$((RANDOM % 9 + 1))"
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ $? = 137 ] || fail "round $round: the run ended before it was killed"
  [ "$(sha256sum <"$out/t.csv")" = "$old_t" ] || fail "round $round: the killed run changed the telemetry"
  [ "$(sha256sum <"$out/r.jsonl")" = "$old_r" ] || fail "round $round: the killed run changed the recording"
done
"$crumple" "${run[@]}" --seconds 30 2>/dev/null || fail "the run after the killed ones exited $?"
rows=$(wc -l <"$out/t.csv")
[ "$rows" -ge 1500 ] || fail "the whole run's telemetry has $rows lines, expected a header and 1500 rows"
tail -c 1 "$out/t.csv" | od -c | grep -q '\\n' || fail "the telemetry does not end with a whole line"
"$crumple" --headless --replay "$out/r.jsonl" --seconds 1 2>/dev/null || fail "the whole recording does not replay"
leftovers=$(ls "$out" | grep -c '\.tmp[0-9]')
[ "$leftovers" = 0 ] || fail "$leftovers temporary files of killed runs are left: $(ls "$out")"
[ "$failures" = 0 ] && echo "five killed runs left the old files; the next run wrote them whole"
exit "$failures"
