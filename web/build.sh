#!/usr/bin/env bash
# Builds the web page into BUILD_DIR/site (default: build-web/site):
# index.html, mines.js and mines.wasm. Installs nothing (scripts/web does).
# Several callers (scripts/web, the browser test of each native build) may
# share one BUILD_DIR: they build it one at a time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-web}"
# Debian's emscripten runs its JavaScript optimizer with node, which finds
# its acorn parser among Debian's shared node modules.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
mkdir -p "$build"
exec 9>"$build/.build-lock"
flock 9
if [ ! -f "$build/CMakeCache.txt" ]; then
  emcmake cmake -S "$root/web" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build"
