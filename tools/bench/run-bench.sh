#!/usr/bin/env bash
# Runs the frame-cost benchmark of a build folder under a private virtual X
# server, from the run folder (where the game reads its data).
# Usage: tools/bench/run-bench.sh BUILD_DIR [--rounds N] [--frames N]
# (the benchmark refuses any other argument with its usage and status 2).
set -euo pipefail
build=$(cd "$1" && pwd)
shift
root=$(cd "$(dirname "$0")/../.." && pwd)

# shellcheck source=../virtual-x.sh
. "$root/tools/virtual-x.sh"
start_virtual_x
# Message boxes, if any, are answered at once and logged nowhere.
export PATH="$root/tests/stubs:$PATH"

cd "$build/run"
# The table goes straight to stdout. Of stderr, ALSA's complaints about a
# missing sound card are left out and the rest (the benchmark's progress)
# passes a line at a time, so that it shows as the run goes on, ahead of the
# table, in a file too. The pipeline ends with the benchmark's status.
{ "$build/tools/bench/draxelon-bench" "$@" 2>&1 >&3 3>&- |
    { grep --line-buffered -v -e '^ALSA' -e '^$' || true; } >&2; } 3>&1
