#!/usr/bin/env bash
# Plays mines in a window on a virtual X server with xdotool, recording the
# input (--record) and taking F12 shots, then replays the recording headless
# with the same --time-of-day: every shot must come out the same.
#
#   record_replay.sh BIN_DIR WORK_DIR
set -euo pipefail
bin=$1
work=$2
rm -rf "$work"
mkdir -p "$work/window" "$work/replay"
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "$tool is not installed (scripts/setup)"; exit 1; }
done

# Noon and a half: the game's seed is read well inside one tick of the
# time of day, so the real-time start cannot slip into the next.
time_of_day=43200.5

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
trap 'kill $server 2>/dev/null || true' EXIT
for _ in $(seq 250); do [ -s "$work/display" ] && break; sleep 0.02; done
export DISPLAY=:$(head -n1 "$work/display")

"$bin/mines" --scale 2 --record "$work/session.txt" --shots "$work/window" --time-of-day $time_of_day &
app=$!
window=$(timeout 10 xdotool search --sync --onlyvisible --name '^mines$' | head -n1)
xdotool windowfocus --sync "$window"

# --scale 2 with the 4:3 correction: 2 window pixels a column, 2.4 a row.
point() { xdotool mousemove --window "$window" $(( ($1 * 13 + 6) * 2 )) $(( ($2 * 13 + 6) * 24 / 10 )); sleep 0.2; }
point 7 2; xdotool key f; sleep 0.2; xdotool key F12; sleep 0.2
point 3 4; xdotool mousedown 1; sleep 0.1; xdotool mouseup 1; sleep 0.3; xdotool key F12; sleep 0.2
point 8 8; xdotool key F; sleep 0.2; point 1 9; sleep 0.2; xdotool key F12; sleep 0.3
kill -TERM $app
wait $app

"$bin/mines" --headless --script "$work/session.txt" --shots "$work/replay" --time-of-day $time_of_day

# A recording that takes nothing is an error before the game starts.
status=0
"$bin/mines" --record /dev/full --time-of-day $time_of_day 2>"$work/full.err" || status=$?
if [ $status -ne 2 ] || ! grep -qx "cannot write the recording /dev/full" "$work/full.err"; then
  echo "--record /dev/full: status $status"; cat "$work/full.err"; exit 1
fi

shots=$(cd "$work/window" && ls)
[ "$(echo "$shots" | wc -l)" -eq 3 ] || { echo "window shots: $shots"; exit 1; }
for shot in $shots; do
  cmp "$work/window/$shot" "$work/replay/$shot" || { echo "$shot differs"; cat "$work/session.txt"; exit 1; }
done
