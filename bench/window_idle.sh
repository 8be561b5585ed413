#!/usr/bin/env bash
# What the window costs: the game waiting for the player (no input) under a
# virtual X server, on its board and at its "Play again ???" prompt, as the
# share of one core its process used over a number of seconds (user and
# system time from /proc), and spindemo's frames presented per second, which
# must not fall for it. A measurement, not a
# test: it passes nothing and fails nothing.
#
#   window_idle.sh BIN_DIR [SECONDS]    (scripts/bench --window-idle [SECONDS])
set -euo pipefail
bin=$1
seconds=${2:-10}
for tool in Xvfb xdotool; do
  command -v $tool >/dev/null || { echo "window-idle: $tool is not installed (scripts/setup bench)" >&2; exit 2; }
done
work=$(mktemp -d)
server=
app=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
server=$!
for _ in $(seq 250); do [ -s "$work/display" ] && break; sleep 0.02; done
export DISPLAY=:$(head -n1 "$work/display")

# utime + stime of a process, in clock ticks.
cpu_ticks() { awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"; }
ticks_per_second=$(getconf CLK_TCK)

# Starts "$@" in the window and waits until it shows.
start_in_window() {
  "$@" >"$work/out" 2>&1 &
  app=$!
  timeout 10 xdotool search --sync --onlyvisible --pid "$app" >/dev/null
  sleep 2  # past the first frames and the window's first resize
}

# Times its threads went to sleep (voluntary context switches), all added.
sleeps() { cat /proc/"$1"/task/*/status | awk '/^voluntary_ctxt_switches/ { n += $2 } END { print n }'; }

# Share of a core used by process $1 over $seconds seconds, in percent, and
# how often a second its threads woke.
core_share() {
  local before after woke
  before=$(cpu_ticks "$1")
  woke=$(sleeps "$1")
  sleep "$seconds"
  after=$(cpu_ticks "$1")
  woke=$(($(sleeps "$1") - woke))
  awk -v t=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" -v w="$woke" \
    'BEGIN { printf "%.2f%% of a core, %.0f wake-ups a second,", 100 * t / hz / s, w / s }'
}

echo "load: $(uptime | sed 's/.*load average: //')"
start_in_window "$bin/mines"
server_before=$(cpu_ticks "$server")
share=$(core_share "$app")
server_after=$(cpu_ticks "$server")
echo "mines waiting: $share over $seconds s (Xvfb: $(awk -v t=$((server_after - server_before)) \
  -v hz="$ticks_per_second" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * t / hz / s }')%)"
kill -TERM "$app"
wait "$app" || true

# The prompt: the button held over every square opens one a frame until a
# mine goes off, then a key ends the game.
start_in_window "$bin/mines" --scale 2 --shots "$work"
window=$(xdotool search --onlyvisible --pid "$app" | head -n1)
# --scale 2 with the 4:3 correction: 2 window pixels a column, 2.4 a row.
xdotool mousemove --window "$window" 32 37 mousedown 1
for c in $(seq 10); do
  for r in $(seq 10); do xdotool mousemove --window "$window" $(((c * 13 + 6) * 2)) $(((r * 13 + 6) * 24 / 10)); sleep 0.03; done
done
xdotool mouseup 1 key x
sleep 2
share=$(core_share "$app")
echo "mines at the prompt: $share over $seconds s"
kill -TERM "$app"
wait "$app" || true

start_in_window "$bin/spindemo" --stats
sleep "$seconds"
kill -TERM "$app"
wait "$app" || true
app=
echo "spindemo: $(grep '^stats:' "$work/out" || echo 'no stats line')"
