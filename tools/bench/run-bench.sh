#!/usr/bin/env bash
# Runs the frame-cost benchmark of a build folder under a private virtual X
# server, from the run folder (where the game reads its data).
# Usage: tools/bench/run-bench.sh BUILD_DIR [--rounds N] [--frames N]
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
"$build/tools/bench/draxelon-bench" "$@" 2> >(grep -v -e '^ALSA' -e '^$' >&2)
