#!/usr/bin/env bash
# Serves the web build's site (build-web/site, made by scripts/build-web.sh) to a browser.
#   scripts/serve-web.sh [--lan] [PORT]      (PORT defaults to 8000)
# On 127.0.0.1 only, unless --lan: then on every address of this machine, so that a phone on the
# same network can open it. Environment: BUILD_WEB_DIR (default build-web).
set -euo pipefail
cd "$(dirname "$0")/.."
site=$(realpath -m "${BUILD_WEB_DIR:-build-web}")/site
port=8000
bind=127.0.0.1
for arg in "$@"; do
  case $arg in
    --lan) bind=0.0.0.0 ;;
    -h | --help)
      sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'
      exit 0
      ;;
    -*) echo "serve-web: unknown option $arg" >&2; exit 2 ;;
    *)
      [[ $arg =~ ^[0-9]+$ ]] && [ "$arg" -ge 1 ] && [ "$arg" -le 65535 ] ||
        { echo "serve-web: PORT must be a number from 1 to 65535, not '$arg'" >&2; exit 2; }
      port=$arg
      ;;
  esac
done
[ -f "$site/index.html" ] || { echo "serve-web: $site/index.html is missing; run scripts/build-web.sh first" >&2; exit 1; }

if [ "$bind" = 0.0.0.0 ]; then
  echo "serve-web: WARNING: serving $site to every device that can reach this machine on port $port," >&2
  echo "serve-web: not only to this one. Stop it (Ctrl+C) when you are done." >&2
  for address in $(hostname -I 2>/dev/null); do
    case $address in *:*) ;; *) echo "serve-web: on a phone on the same network, open http://$address:$port/" ;; esac
  done
else
  echo "serve-web: open http://127.0.0.1:$port/ (Ctrl+C stops)"
fi
exec python3 -m http.server "$port" --bind "$bind" --directory "$site"
