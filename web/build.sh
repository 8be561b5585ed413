#!/usr/bin/env bash
# Builds the web page into build-web/site: index.html, mines.js and
# mines.wasm (the `web` preset). Installs nothing (scripts/web does).
# Several callers (scripts/web, the browser test of each native build) share
# the folder: they build it one at a time.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build-web"
# Debian's emscripten runs its JavaScript optimizer with node, which finds
# its acorn parser among Debian's shared node modules.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
mkdir -p "$build"
exec 9>"$build/.build-lock"
flock 9
"$root/scripts/configure" web
cmake --build "$build"
