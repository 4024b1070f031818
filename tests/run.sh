#!/bin/sh
# Runs every test of one build folder through CTest, inside a private X
# server with Mesa's software renderer so that the drawing tests have a
# real window, and with SDL's dummy audio driver so that no sound card is
# needed. Usage: tests/run.sh BUILD_DIR [ctest arguments...]
set -u
build=${1:?build folder}
shift

scratch=$(mktemp -d /tmp/tiltorama-test.XXXXXX)
chmod 700 "$scratch"
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

# The X server picks a free display number and writes it out when ready.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
    3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
tries=0
while ! grep -q '^[0-9]' "$scratch/display" 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 200 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
        echo "tests/run.sh: Xvfb did not start:" >&2
        cat "$scratch/xvfb.log" >&2
        exit 1
    fi
    sleep 0.1
done
display=":$(head -n 1 "$scratch/display")"

export DISPLAY="$display"
export LIBGL_ALWAYS_SOFTWARE=1
export GALLIUM_DRIVER=llvmpipe
# Many drawing tests run at once: a few render threads each are plenty.
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
export SDL_AUDIODRIVER=dummy
export SDL12COMPAT_OPENGL_SCALING=0
export XDG_RUNTIME_DIR="$scratch"
unset TILTORAMA_DATA

jobs=$(nproc 2>/dev/null || echo 4)
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" "$@"
