#!/usr/bin/env bash
# Builds the web pages into build-web/site (the `web` preset): the game
# (index.html, mines.js, mines.wasm), the playground (playground/), and the
# examples' gallery (examples/), which is every example of examples/ built
# in one build against the browser build's package, installed into
# build-web/prefix, as a program of one's own would be. Installs nothing
# (scripts/web does).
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

cmake --install "$build" --prefix "$build/prefix" >/dev/null
examples="$build/examples"
if [ ! -f "$examples/CMakeCache.txt" ]; then
  emcmake cmake -S "$root/examples" -B "$examples" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_FIND_ROOT_PATH="$build/prefix" -DRETROVGA_GALLERY_SITE="$build/site/examples" >/dev/null
fi
cmake --build "$examples"
