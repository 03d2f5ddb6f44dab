#!/usr/bin/env bash
# Runs the frame-cost benchmark of a build folder under a private virtual X
# server, from the run folder (where the game reads its data).
# Usage: tools/bench/run-bench.sh BUILD_DIR [--rounds N] [--frames N]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "$0")/../.." && pwd)

fdfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$fdfile"' EXIT
for _ in $(seq 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
done
export DISPLAY=":$(head -n1 "$fdfile")"
xdpyinfo >/dev/null
# Message boxes, if any, are answered at once and logged nowhere.
export PATH="$root/tests/stubs:$PATH"

cd "$build/run"
"$build/tools/bench/draxelon-bench" "$@" 2> >(grep -v -e '^ALSA' -e '^$' >&2)
