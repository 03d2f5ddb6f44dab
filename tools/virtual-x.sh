# Sourced by the test runner and the benchmark: starts a private virtual X
# server, exports its DISPLAY and ends the server when the calling shell
# exits.
#
# Without -noreset the server resets whenever its last client leaves, and a
# program that connects during the reset has its connection cut: between two
# tests that happens often. The server writes its display number and a
# newline once it takes connections; a first start on a loaded machine can
# take a while, so it gets up to a minute.
start_virtual_x() {
    local fdfile
    fdfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
    virtual_x_pid=$!
    trap 'kill $virtual_x_pid 2>/dev/null || true' EXIT
    for _ in $(seq 600); do
        [ "$(tail -c1 "$fdfile" 2>/dev/null)" = "" ] && [ -s "$fdfile" ] && break
        kill -0 "$virtual_x_pid" 2>/dev/null || break
        sleep 0.1
    done
    DISPLAY=":$(head -n1 "$fdfile")"
    rm -f "$fdfile"
    if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
        echo "The virtual X server did not start" >&2
        return 1
    fi
    export DISPLAY
}
