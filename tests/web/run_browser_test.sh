#!/usr/bin/env bash
# Builds the web page into build-web/ (the build scripts/web serves, kept
# between runs), serves it on 127.0.0.1 and tries it in headless Chromium:
#
#   run_browser_test.sh game      the game's page (browser_check.mjs)
#   run_browser_test.sh example   the guide's program, built with emcmake
#                                 against the browser build's installed
#                                 package (example_check.mjs)
#   run_browser_test.sh bricks    examples/bricks the same way (bricks_check.mjs)
#   run_browser_test.sh pictures  a PNG and a JPEG decoded by the browser
#                                 build (pictures_check.mjs)
#   run_browser_test.sh playground GFXSH
#                                 the playground, against the native GFXSH's
#                                 headless shots (playground_check.mjs)
#
# Arguments after the first go to the check, after the page's address.
# Exits 77, a skip, when emscripten, Chromium or Node.js is not installed.
set -euo pipefail
root="$(cd "${BASH_SOURCE[0]%/*}/../.." && pwd)"
build="$root/build-web"
what="${1:-game}"
shift || true

for tool in em++ emcmake chromium node npm; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done

"$root/web/build.sh"
(
  flock 9
  if [ ! -f "$root/web/node_modules/playwright-core/package.json" ]; then
    cd "$root/web" && npm ci --no-audit --no-fund --loglevel=error
  fi
) 9>"$build/.npm-lock"

# The package and the example's build, as docs/guide.md makes them; one
# caller at a time, as for the build itself.
build_example() {
  local name="$1" prefix="$build/prefix" example="$build/example-$1"
  (
    flock 9
    cmake --install "$build" --prefix "$prefix" >/dev/null
    if [ ! -f "$example/CMakeCache.txt" ]; then
      emcmake cmake -S "$root/examples/$name" -B "$example" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_FIND_ROOT_PATH="$prefix" >/dev/null
    fi
    cmake --build "$example" >/dev/null
  ) 9>"$build/.build-lock"
}

case "$what" in
  game) site="$build/site" check=browser_check.mjs ;;
  example) build_example first; site="$build/example-first/site" check=example_check.mjs ;;
  bricks) build_example bricks; site="$build/example-bricks/site" check=bricks_check.mjs ;;
  playground) site="$build/site" check=playground_check.mjs ;;
  pictures) site="$build/test-pages/pictures" check=pictures_check.mjs ;;
  *) echo "run_browser_test.sh: game, example, bricks, playground or pictures, not '$what'" >&2; exit 2 ;;
esac

log="$(mktemp)"
node "$root/web/serve.mjs" "$site" 0 >"$log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; rm -f "$log"' EXIT
url=""
for _ in $(seq 100); do
  url="$(sed -n 's/^serving //p' "$log")"
  [ -n "$url" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$url" ]; then
  echo "the page server did not start:" >&2
  cat "$log" >&2
  exit 1
fi
node "$root/tests/web/$check" "$url" "$@"
