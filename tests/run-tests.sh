#!/usr/bin/env bash
# Runs every test of a build folder under a private virtual X server, with
# message boxes answered by the stand-in xmessage.
# Usage: tests/run-tests.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)

fdfile=$(mktemp)
# Without -noreset the server resets whenever its last client leaves, and a
# program that connects during the reset has its connection cut: between two
# tests that happens often.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; rm -f "$fdfile"' EXIT
# The server writes its display number and a newline once it takes
# connections; a first start on a loaded machine can take a while.
for _ in $(seq 600); do
    [ "$(tail -c1 "$fdfile" 2>/dev/null)" = "" ] && [ -s "$fdfile" ] && break
    kill -0 $xvfb 2>/dev/null || break
    sleep 0.1
done
display=":$(head -n1 "$fdfile")"
xdpyinfo -display "$display" >/dev/null

export DISPLAY="$display"
export PATH="$here/stubs:$PATH"
unset XMESSAGE_LOG
# Leak reports cover the game's own code and the libraries it calls, less
# what tests/lsan.supp names.
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
