#!/usr/bin/env bash
# Plays the web build's site in headless Chromium (tests/web/browser/play.mjs): served on
# 127.0.0.1 only, on an emulated 390x844 touch phone; level 1 by touch, the doors, the
# level-complete page, the progress kept across a reload, a damaged save set aside, the board and
# the page against goldens, and no error on the console. Installs the test's npm packages into
# tests/web/browser/node_modules from its lock file first (no browser is downloaded: it drives
# the machine's /usr/bin/chromium, or $CHROMIUM).
#   tests/web/browser-test.sh [BUILD_WEB_DIR] [--update-goldens]
# Screenshots and the console go to BUILD_WEB_DIR/browser-test/. Ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")/../.."
web=build-web
extra=()
for arg in "$@"; do
  case $arg in
    --update-goldens) extra+=(--update-goldens) ;;
    -*) echo "browser-test: unknown option $arg" >&2; exit 2 ;;
    *) web=$arg ;;
  esac
done
site=$(realpath -m "$web")/site
out=$(realpath -m "$web")/browser-test
tests=tests/web/browser
[ -f "$site/index.html" ] || { echo "browser-test: $site/index.html is missing; run scripts/build-web.sh first" >&2; exit 2; }
command -v "${CHROMIUM:-/usr/bin/chromium}" >/dev/null || { echo "browser-test: no chromium (scripts/build-web.sh installs it)" >&2; exit 2; }

# The packages as the lock file pins them, again only when the lock file changed.
stamp=$tests/node_modules/.installed-lock
if ! cmp -s "$tests/package-lock.json" "$stamp" 2>/dev/null; then
  (cd "$tests" && npm ci --no-audit --no-fund --loglevel=error) || { echo "browser-test: npm ci failed" >&2; exit 2; }
  cp "$tests/package-lock.json" "$stamp"
fi

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
for _ in $(seq 50); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 0.2)" 2>/dev/null && break
  sleep 0.1
done
rm -rf "$out"
node "$tests/play.mjs" --url "http://127.0.0.1:$port/" --out "$out" "${extra[@]}"
