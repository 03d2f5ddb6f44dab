#!/usr/bin/env bash
# Runs every test of a build folder under a private virtual X server, with
# message boxes answered by the stand-in xmessage.
# Usage: [JOBS=N] tests/run-tests.sh BUILD_DIR [ctest arguments...]
# JOBS bounds how many tests run side by side (default: one per core); a -j
# among the ctest arguments still wins.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
if [ $# -lt 1 ] || [ ! -f "$1/CMakeCache.txt" ]; then
    echo "Usage: tests/run-tests.sh BUILD_DIR [ctest arguments...]" >&2
    [ $# -lt 1 ] || echo "${1} is not a configured build folder; 'make test' makes one in build/." >&2
    exit 2
fi
build=$(cd "$1" && pwd)
shift

# A build made by 'make play' or 'make game' holds the game only: its tests
# are configured without programs (CTest then names one placeholder per
# program, ending in _NOT_BUILT) or left out altogether. CTest would find no
# test and end with status 0, which reads as a pass.
listed=$(cd "$build" && ctest -N 2>/dev/null) || listed=
if ! grep -q '^ *Test *#' <<<"$listed" || grep -q '_NOT_BUILT$' <<<"$listed"; then
    rel=${build#"$root"/}
    make_test="make test"
    [ "$rel" = build ] || make_test="make test BUILD=$rel"
    cat >&2 <<MSG
The tests of $rel are not built: 'make play' and 'make game' build only the game.
Build and run them with:
    $make_test
(it installs the test packages that are missing, then builds and runs every
test); afterwards tests/run-tests.sh $rel [ctest arguments] runs them again.
MSG
    exit 1
fi

# shellcheck source=../tools/virtual-x.sh
. "$root/tools/virtual-x.sh"
start_virtual_x

export PATH="$here/stubs:$PATH"
unset XMESSAGE_LOG
# Leak reports cover the game's own code and the libraries it calls, less
# what tests/lsan.supp names.
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

cd "$build"
# A pattern that selects no test is a mistake too: it fails instead of passing.
ctest --output-on-failure --no-tests=error -j "${JOBS:-$(nproc)}" "$@"
