#!/usr/bin/env bash
# Builds the web pages into build-web/ (the build scripts/web serves, kept
# between runs: the game, the playground and the examples' gallery, each
# example built against the browser build's installed package), serves them
# on 127.0.0.1 and tries one in headless Chromium:
#
#   run_browser_test.sh game      the game's page (browser_check.mjs)
#   run_browser_test.sh example   the guide's program, examples/first, as the
#                                 gallery built it (example_check.mjs)
#   run_browser_test.sh bricks    examples/bricks the same way (bricks_check.mjs)
#   run_browser_test.sh gallery   every entry of the gallery (gallery_check.mjs)
#   run_browser_test.sh pictures  a PNG and a JPEG decoded by the browser
#                                 build (pictures_check.mjs)
#   run_browser_test.sh playground GFXSH
#                                 the playground, against the native GFXSH's
#                                 headless shots (playground_check.mjs)
#
# Arguments after the first go to the check, after the page's address. A
# new check is a file tests/web/NAME_check.mjs taking the address, and a
# line below.
#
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

# The folder served, and the check run against it.
case "$what" in
  game) site="$build/site" check=browser_check.mjs ;;
  example) site="$build/site/examples/first" check=example_check.mjs ;;
  bricks) site="$build/site/examples/bricks" check=bricks_check.mjs ;;
  gallery) site="$build/site" check=gallery_check.mjs ;;
  playground) site="$build/site" check=playground_check.mjs ;;
  pictures) site="$build/test-pages/pictures" check=pictures_check.mjs ;;
  *) echo "run_browser_test.sh: game, example, bricks, gallery, playground or pictures, not '$what'" >&2; exit 2 ;;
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
