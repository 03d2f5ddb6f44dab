#!/usr/bin/env bash
# Runs every test of a build folder under a private virtual X server, with
# message boxes answered by the stand-in xmessage.
# Usage: tests/run-tests.sh BUILD_DIR [ctest arguments...]
set -euo pipefail
build=$(cd "$1" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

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
ctest --output-on-failure -j "$(nproc)" "$@"
