#!/usr/bin/env bash
# Checks the commands a newcomer types first: make's targets, the test runner
# and the benchmark's options. Each check is its own CTest test.
# Usage: tests/check-commands.sh CHECK SOURCE_DIR BUILD_DIR [deliverable names...]
set -u
check=${1:?usage: check-commands.sh CHECK SOURCE_DIR BUILD_DIR}
src=$(cd "${2:?}" && pwd) || exit 2
build=$(cd "${3:?}" && pwd) || exit 2
shift 3

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0

fail() {
    echo "FAILED: $*"
    status=1
}

# Runs a command with a deadline, its stdout and stderr into $tmp/out and
# $tmp/err; sets $code to its status (124 when the deadline passed).
run() {
    local seconds=$1
    shift
    timeout -k 5 "$seconds" "$@" >"$tmp/out" 2>"$tmp/err" </dev/null
    code=$?
    echo "\$ $* -> status $code"
    sed 's/^/  out: /' "$tmp/out" | head -40
    sed 's/^/  err: /' "$tmp/err" | head -40
}

expect_in() {
    local file=$1 text=$2
    grep -qF -- "$text" "$tmp/$file" || fail "no \"$text\" on std$file"
}

case $check in
make-help)
    run 60 make -C "$src" --no-print-directory help
    [ "$code" = 0 ] || fail "make help ended with status $code"
    for word in "make game" "make play" "make test" "make bench" "make clean" "make help" \
        BUILD JOBS CMAKE_FLAGS DELIVERABLE BENCH_ARGS; do
        expect_in out "$word"
    done
    ;;

make-play-unknown-deliverable)
    # -n: whatever the Makefile does, nothing is installed, built or started.
    run 60 make -C "$src" --no-print-directory -n play DELIVERABLE=draxelon-1024x768 BUILD="$tmp/build"
    [ "$code" != 0 ] || fail "make play with an unknown DELIVERABLE ended with status 0"
    expect_in err 'draxelon-1024x768'
    [ $# -eq 7 ] || fail "expected the seven program names as arguments, got $#"
    for name in "$@"; do
        grep -qE "^ +$name " "$tmp/err" || fail "$name is not listed"
    done
    [ ! -s "$tmp/out" ] || fail "make printed commands to run"
    run 60 make -C "$src" --no-print-directory -n play DELIVERABLE=draxelon-800x600-window BUILD="$tmp/build"
    [ "$code" = 0 ] || fail "make play refused a known DELIVERABLE"
    expect_in out './draxelon-800x600-window'
    ;;

run-tests-not-built)
    # A build folder as make play leaves it, less the game: configured, with
    # the test programs not built.
    cmake -S "$src" -B "$tmp/build" >"$tmp/configure.log" 2>&1 || {
        cat "$tmp/configure.log"
        fail "configuring a build folder failed"
        exit 1
    }
    run 120 "$src/tests/run-tests.sh" "$tmp/build" -R '^MenuTest\.'
    [ "$code" != 0 ] && [ "$code" != 124 ] || fail "run-tests.sh ended with status $code"
    expect_in err 'not built'
    expect_in err "make test BUILD=$tmp/build"
    ;;

run-tests-jobs)
    # A stand-in ctest, first on PATH, records its arguments: the runner
    # hands JOBS to ctest, one per core without it, and a -j given after the
    # build folder comes last, so that it wins.
    mkdir "$tmp/bin"
    cat >"$tmp/bin/ctest" <<'STUB'
#!/bin/sh
if [ "$1" = -N ]; then echo "  Test  #1: Stand.In"; exit 0; fi
echo "$*" >"$CTEST_ARGS_LOG"
STUB
    chmod +x "$tmp/bin/ctest"
    export CTEST_ARGS_LOG="$tmp/args"
    # The JOBS of the caller (ctest's own run) is left out; a case sets its own.
    runner() {
        rm -f "$CTEST_ARGS_LOG"
        run 60 env -u JOBS PATH="$tmp/bin:$PATH" "$@"
        [ "$code" = 0 ] || fail "$*: status $code"
        args=$(cat "$CTEST_ARGS_LOG" 2>/dev/null)
        echo "  ctest $args"
    }
    runner JOBS=3 "$src/tests/run-tests.sh" "$build"
    [[ " $args " == *" -j 3 "* ]] || fail "JOBS=3 did not reach ctest"
    runner "$src/tests/run-tests.sh" "$build"
    [[ " $args " == *" -j $(nproc) "* ]] || fail "without JOBS, ctest did not run one test per core"
    runner JOBS=3 "$src/tests/run-tests.sh" "$build" -j 1 -L '^arena_tests$'
    [[ " $args " == *" -j 3 -j 1 -L ^arena_tests$ " ]] || fail "a -j given after the build folder does not come last"
    ;;

bench-unknown-argument)
    # Each is refused at once, with the usage; the bench would otherwise run
    # the full default for minutes, which the deadline cuts.
    for args in "--roundz 2" "--rounds" "--rounds two" "--frames=5" "--rounds 0" "2"; do
        # shellcheck disable=SC2086
        run 60 "$src/tools/bench/run-bench.sh" "$build" $args
        [ "$code" = 2 ] || fail "\"$args\": status $code, not 2"
        expect_in err 'Usage: draxelon-bench'
        if grep -q 'launching' "$tmp/err"; then fail "\"$args\": the benchmark started"; fi
    done
    ;;

bench-one-round)
    # The shortest run: one round of ten frames, the round given as --rounds=1.
    run 300 "$src/tools/bench/run-bench.sh" "$build" --rounds=1 --frames 10
    [ "$code" = 0 ] || fail "the benchmark ended with status $code"
    expect_in err 'launching the game 1 time to time its start-up'
    expect_in out 'min/median/max over 1 round.'
    if grep -qE '\b1 (rounds|times|launches)\b' "$tmp/out" "$tmp/err"; then fail "a plural for one"; fi
    ;;

*)
    echo "unknown check: $check"
    exit 2
    ;;
esac
exit $status
