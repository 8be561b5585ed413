#!/usr/bin/env bash
# Builds the web page into build-web/ (the build scripts/web serves, kept
# between runs), serves it on 127.0.0.1 and plays it in headless Chromium
# (browser_check.mjs).
# Exits 77, a skip, when emscripten, Chromium or Node.js is not installed.
set -euo pipefail
root="$(cd "${BASH_SOURCE[0]%/*}/../.." && pwd)"
build="$root/build-web"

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

log="$(mktemp)"
node "$root/web/serve.mjs" "$build/site" 0 >"$log" 2>&1 &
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
node "$root/tests/web/browser_check.mjs" "$url"
