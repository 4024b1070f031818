#!/bin/sh
# Runs every test of one build folder through CTest, inside a private X
# server with Mesa's software renderer so that the drawing tests have a
# real window, and with SDL's dummy audio driver so that no sound card is
# needed. Usage: tests/run.sh BUILD_DIR [ctest arguments...]
#
# The tests draw as players' programs do: through sdl12-compat with its
# defaults, which draw a GL window into a framebuffer object of its own. A
# whole run (no ctest arguments) then runs the presentation tests, which
# read frames and screenshots back, once more with sdl12-compat drawing
# straight into the window (SDL12COMPAT_OPENGL_SCALING=0).
set -u
build=${1:?build folder}
shift

. "$(dirname "$0")/xvfb.sh"

scratch=$(mktemp -d /tmp/tiltorama-test.XXXXXX)
chmod 700 "$scratch"
cleanup() {
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

unset SDL12COMPAT_OPENGL_SCALING
if ! xvfb_start "$scratch"; then
    echo "tests/run.sh: Xvfb did not start" >&2
    exit 1
fi

jobs=$(nproc 2>/dev/null || echo 4)
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "$@"
status=$?
if [ $# -eq 0 ]; then
    echo "tests/run.sh: the presentation tests again, drawn straight into the window"
    SDL12COMPAT_OPENGL_SCALING=0 ctest --test-dir "$build" --output-on-failure \
        --no-tests=error -j "$jobs" -L presentation || status=1
fi
exit $status
