# A private X server with Mesa's software renderer and SDL's dummy audio,
# for the test run and for each end-to-end scenario. Sourced; then
#
#   xvfb_start DIR    starts the server (its log and display number go in
#                     DIR), sets XVFB_PID, exports DISPLAY and the drawing
#                     and sound settings, and returns 1 with the server's
#                     log on stderr when it did not start
#
# The server picks a free display number itself and writes it out once it
# takes connections, so servers started side by side never race for one.
#
# SDL12COMPAT_OPENGL_SCALING stays as the caller has it. Unset, as players
# have it, sdl12-compat draws a GL window into a framebuffer object of its
# own and shows it scaled; set to 0, the program draws into the window's own
# buffers.

XVFB_PID=""

xvfb_start() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$1/display" >"$1/xvfb.log" 2>&1 &
    XVFB_PID=$!
    tries=0
    while ! grep -q '^[0-9]' "$1/display" 2>/dev/null; do
        tries=$((tries + 1))
        if [ $tries -gt 200 ] || ! kill -0 "$XVFB_PID" 2>/dev/null; then
            cat "$1/xvfb.log" >&2
            kill "$XVFB_PID" 2>/dev/null
            XVFB_PID=""
            return 1
        fi
        sleep 0.1
    done
    export DISPLAY=":$(head -n 1 "$1/display")"
    export LIBGL_ALWAYS_SOFTWARE=1
    export GALLIUM_DRIVER=llvmpipe
    # Many drawing tests run at once: a few render threads each are plenty.
    export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
    export SDL_AUDIODRIVER=dummy
    export XDG_RUNTIME_DIR="$1"
    unset TILTORAMA_DATA
}
