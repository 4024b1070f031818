# End-to-end harness: the real program in an X server of its own, driven by
# xdotool like a player, on a fresh user directory, writing screenshots
# that anyone can look at afterwards. A scenario is a shell script that
# sources this file and calls its functions; tests/CMakeLists.txt runs each
# scenario as a test of its own:
#
#   sh tests/e2e/run.sh PROGRAM DATA_DIR SHOT_DIR SCENARIO.sh
#
# Scenario functions:
#   e2e_settings LINE...    lines for the settings file before the start
#   e2e_start [ARGS...]     starts the program and waits for its window
#   e2e_start_alone [ARGS...]
#                           the same without a data option: the data directory
#                           lies beside the program, where it looks by default
#   e2e_replay [--data DIR] PATH LINE...
#                           makes a replay with the replay maker from a script
#                           of the lines given, on the levels of DIR (default
#                           the game's data); a relative PATH is in the user
#                           directory (Replays/NAME.tlr)
#   e2e_key KEY...          presses and releases keys (xdotool key names)
#   e2e_type TEXT           types text
#   e2e_click X Y           moves the pointer to window pixel X, Y (from the
#                           top left) and clicks the left button
#   e2e_move X Y            moves the pointer there
#   e2e_wait SECONDS        lets the game run
#   e2e_shot NAME           saves the screen as SHOT_DIR/NAME.png (F10)
#   e2e_grab NAME           the same, taken from the X server: for a game
#                           that cannot write its own screenshots
#   e2e_quit                asks the program to end, as closing its window does
#   e2e_wait_exit STATUS    waits for the program's end and checks its status
#   e2e_file PATH           fails unless PATH exists in the user directory
#   e2e_grep PATTERN PATH   fails unless a line of the user file matches
#   e2e_size W H            fails unless the game's window is W x H pixels
#   e2e_user_file SRC PATH  copies the host file SRC to PATH in the user
#                           directory before the start (a level, a set)
#   e2e_level_set ID NAME LEVEL...
#                           a set of the test levels LEVEL (built fixtures,
#                           without ".sol"), the only set of the set list
#   e2e_lane_intro          from the title to the intro of the lane of a
#                           set made by e2e_level_set (the player known)
#   e2e_lane_goal           from that intro into play, the ball rolled into
#                           the lane's goal
#   e2e_replay_plays NAME   fails unless the replay NAME plays back, through
#                           the game's replay code, to the end its header names
#   e2e_fail MESSAGE        ends the scenario as failed
#
# Widgets by what they show: the program prints its widget table when it
# changes (TILTORAMA_GUI_TRACE), and these look it up in the last table
# printed, waiting a few seconds for the text to appear. Texts are compared
# without their leading and trailing blanks; N counts from 1 in reading
# order, top to bottom, then left to right.
#   e2e_click_label TEXT [N]
#                           clicks the centre of the N-th (default the only)
#                           widget that shows TEXT and answers clicks
#   e2e_move_label TEXT [N] moves the pointer there
#   e2e_click_beside ROW TEXT
#                           the same for the widget showing TEXT in the row
#                           of the label ROW (a setting's choices)
#   e2e_click_nth_beside ROW N
#                           the N-th widget from the left that answers
#                           clicks in the row of the label ROW, right of it
#   e2e_labels              prints the texts of the widgets that answer
#                           clicks, one a line, in reading order
#
# E2E_SETTLE is how many seconds e2e_start lets the first screen run before
# it returns (default 1); 0 catches what a screen shows at once. E2E_PREFIX
# is put before the program when it starts (a command that execs it, such as
# prlimit or setpriv), empty by default.

set -u

E2E_PROGRAM=${1:?program}
E2E_DATA=${2:?data directory}
E2E_SHOTS=${3:?screenshot directory}

E2E_DIR=$(mktemp -d /tmp/tiltorama-e2e.XXXXXX)
E2E_USER="$E2E_DIR/.tiltorama"
E2E_PID=""
E2E_XVFB=""
E2E_WINDOW=""
E2E_SETTLE=1                        # seconds e2e_start lets the first screen run
E2E_PREFIX=""                       # words before the program at its start

e2e_cleanup() {
    [ -n "$E2E_PID" ] && kill "$E2E_PID" 2>/dev/null
    [ -n "$E2E_XVFB" ] && kill "$E2E_XVFB" 2>/dev/null
    rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT INT TERM

e2e_fail() {
    echo "e2e: FAILED: $*" >&2
    if [ -f "$E2E_DIR/stderr" ]; then
        echo "--- program stderr:" >&2
        cat "$E2E_DIR/stderr" >&2
    fi
    exit 1
}

# The program is copied, not linked: its user directory and its default
# data directory are found beside the real binary.
cp "$E2E_PROGRAM" "$E2E_DIR/tiltorama" || e2e_fail "cannot copy $E2E_PROGRAM"
mkdir -p "$E2E_SHOTS"
rm -f "$E2E_SHOTS"/*.png

. "$E2E_HOME/../xvfb.sh"
xvfb_start "$E2E_DIR" || e2e_fail "no X server could be started"
E2E_XVFB=$XVFB_PID

export TILTORAMA_GUI_TRACE=1

# The program leaves its GL objects and windows to the end of the process on
# purpose: a sanitizer build checks everything but leaks at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

E2E_REPLAY_TOOL=${E2E_REPLAY_TOOL:-$(dirname "$E2E_PROGRAM")/tools/replay/tiltorama-replay}

e2e_replay() {
    data=$E2E_DATA
    if [ "$1" = "--data" ]; then
        data=$2
        shift 2
    fi
    out=$1
    shift
    case "$out" in
        /*) ;;
        *) mkdir -p "$E2E_USER/$(dirname "$out")"; out="$E2E_USER/$out" ;;
    esac
    printf '%s\n' "$@" >"$E2E_DIR/replay-script.txt"
    "$E2E_REPLAY_TOOL" --data "$data" "$E2E_DIR/replay-script.txt" "$out" >"$E2E_DIR/replay.log" 2>&1 ||
        e2e_fail "the replay maker failed: $(cat "$E2E_DIR/replay.log")"
    echo "e2e: replay $(cat "$E2E_DIR/replay.log")"
}

e2e_settings() {
    mkdir -p "$E2E_USER"
    for line in "$@"; do
        echo "$line" >>"$E2E_USER/tiltoramarc"
    done
}

e2e_start() {
    e2e_launch --data "$E2E_DATA" "$@"
}

e2e_start_alone() {
    [ -e "$E2E_DIR/data" ] || ln -s "$(cd "$E2E_DATA" && pwd)" "$E2E_DIR/data"
    e2e_launch "$@"
}

# The game's window, found by its caption; empty while there is none.
e2e_find_window() {
    E2E_WINDOW=$(xdotool search --name 'Tiltorama 1.5.4' 2>/dev/null | head -n 1)
}

e2e_launch() {
    # The pointer is parked in the corner: a pointer over a menu moves its focus.
    xdotool mousemove 0 0
    # shellcheck disable=SC2086
    $E2E_PREFIX "$E2E_DIR/tiltorama" "$@" >"$E2E_DIR/stdout" 2>"$E2E_DIR/stderr" &
    E2E_PID=$!

    tries=0
    while :; do
        e2e_find_window
        [ -n "$E2E_WINDOW" ] && break
        kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended at start-up"
        tries=$((tries + 1))
        [ $tries -gt 600 ] && e2e_fail "no window after 60 s"
        sleep 0.1
    done
    xdotool windowfocus --sync "$E2E_WINDOW" 2>/dev/null
    e2e_wait "$E2E_SETTLE"
}

e2e_wait() {
    sleep "$1"
    kill -0 "$E2E_PID" 2>/dev/null || e2e_fail "the program ended unexpectedly"
}

e2e_key() {
    for k in "$@"; do
        xdotool key --window "$E2E_WINDOW" "$k"
        sleep 0.3
    done
}

e2e_type() {
    xdotool type --window "$E2E_WINDOW" --delay 150 "$1"
    sleep 0.3
}

e2e_move() {
    xdotool mousemove --window "$E2E_WINDOW" "$1" "$2"
    sleep 0.3
}

e2e_click() {
    e2e_move "$1" "$2"
    xdotool click --window "$E2E_WINDOW" 1
    sleep 1
}

# The game's screenshots: a picture is written under a temporary name
# first, so only whole ones count.
e2e_pictures() {
    ls "$E2E_USER/Screenshots" 2>/dev/null | grep '\.png$'
}

# The game writes its own screenshot of the frame shown; the harness files
# it under the scenario's name for it.
e2e_shot() {
    before=$(e2e_pictures | wc -l)
    e2e_key F10
    tries=0
    while [ "$(e2e_pictures | wc -l)" -le "$before" ]; do
        tries=$((tries + 1))
        [ $tries -gt 100 ] && e2e_fail "no screenshot for $1"
        sleep 0.1
    done
    latest=$(e2e_pictures | sort | tail -n 1)
    sleep 0.2
    cp "$E2E_USER/Screenshots/$latest" "$E2E_SHOTS/$1.png"
    echo "e2e: screenshot $E2E_SHOTS/$1.png"
}

e2e_grab() {
    "${E2E_GRAB:?window grabber}" "$E2E_WINDOW" "$E2E_SHOTS/$1.png" ||
        e2e_fail "no picture of the window for $1"
    echo "e2e: screenshot $E2E_SHOTS/$1.png"
}

e2e_quit() {
    # SDL turns the signal into a quit event, as when the window is closed.
    kill -TERM "$E2E_PID"
}

e2e_wait_exit() {
    tries=0
    while kill -0 "$E2E_PID" 2>/dev/null; do
        tries=$((tries + 1))
        [ $tries -gt 300 ] && e2e_fail "the program did not end"
        sleep 0.1
    done
    wait "$E2E_PID"
    status=$?
    E2E_PID=""
    [ "$status" -eq "$1" ] || e2e_fail "exit status $status, expected $1"
}

e2e_file() {
    [ -e "$E2E_USER/$1" ] || e2e_fail "no $1 in the user directory: $(ls -R "$E2E_USER")"
}

e2e_grep() {
    grep -q "$1" "$E2E_USER/$2" || e2e_fail "no line '$1' in $2"
}

e2e_size() {
    # A new mode may come with a new window: look it up again.
    e2e_find_window
    size=$(xdotool getwindowgeometry "$E2E_WINDOW" 2>/dev/null | sed -n 's/.*Geometry: *//p')
    [ "$size" = "${1}x${2}" ] || e2e_fail "the window is $size, expected ${1}x${2}"
}

e2e_user_file() {
    mkdir -p "$(dirname "$E2E_USER/$2")"
    cp "$1" "$E2E_USER/$2" || e2e_fail "cannot copy $1"
}

e2e_level_set() {
    id=$1 name=$2
    shift 2
    printf '%s\nLevels made for a test\n%s\nshot/%s.jpg\n\n' "$name" "$id" "$id" >"$E2E_DIR/set"
    for level in "$@"; do
        e2e_user_file "${E2E_FIXTURES:?fixture folder}/$level.sol" "$level.sol"
        echo "$level.sol" >>"$E2E_DIR/set"
    done
    e2e_user_file "$E2E_DIR/set" "set-$id.txt"
    echo "set-$id.txt" >"$E2E_DIR/set"
    e2e_user_file "$E2E_DIR/set" sets.txt
}

e2e_lane_intro() {
    e2e_click_label Play
    e2e_wait 1
    e2e_click_label Lane            # the lane's set
    e2e_wait 1
    e2e_click_label 01              # its one level
    e2e_wait 1
}

# Forward: the floor tilts away from the camera, and the ball rolls along
# the lane into the goal.
e2e_lane_goal() {
    e2e_click 400 300               # the intro
    e2e_click 400 300               # "Ready?", straight into play
    xdotool mousemove_relative -- 0 -60
    e2e_wait 7
}

# The check prints "header STATUS COINS TIME" and "playback STATUS COINS
# TIME"; the two must agree.
e2e_replay_plays() {
    out=$("${E2E_REPLAY_CHECK:?replay checker}" "$E2E_USER" "$E2E_DATA" "$1" 2>&1) ||
        e2e_fail "replay $1 does not play: $out"
    header=$(echo "$out" | sed -n 's/^header //p')
    playback=$(echo "$out" | sed -n 's/^playback //p')
    [ -n "$header" ] && [ "$header" = "$playback" ] ||
        e2e_fail "replay $1 plays back to '$playback', its header says '$header'"
    echo "e2e: replay $1 plays back to $playback"
}

# The widgets of the last table the program printed, one a line in reading
# order: "S X Y W H TEXT", the text without its outer blanks.
e2e_widgets() {
    awk '/^gui / { n = 0; next }
         /^widget / {
             t = $0
             sub(/^widget +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ ?/, "", t)
             gsub(/^ +| +$/, "", t)
             row[n++] = $2 " " $3 " " $4 " " $5 " " $6 " " t
             next }
         /^gui-end/ { m = n; for (i = 0; i < n; i++) last[i] = row[i] }
         END { for (i = 0; i < m; i++) print last[i] }' "$E2E_DIR/stdout" 2>/dev/null |
        sort -k3,3n -k2,2n
}

# The text of a line of e2e_widgets: what follows its five numbers.
E2E_AWK_TEXT_OF='function text_of(line) { sub(/^[^ ]+ [^ ]+ [^ ]+ [^ ]+ [^ ]+ ?/, "", line); return line }'

e2e_labels() {
    e2e_widgets | awk "$E2E_AWK_TEXT_OF"'
        $1 == 1 { print text_of($0) }'
}

# Looks a widget up until it is there: E2E_FOUND becomes the centre "X Y"
# of what the awk program (given the widgets) prints first.
e2e_find() {
    what=$1 program=$2
    shift 2
    tries=0
    while :; do
        E2E_FOUND=$(e2e_widgets | awk "$@" "$program")
        [ -n "$E2E_FOUND" ] && return 0
        tries=$((tries + 1))
        [ $tries -gt 100 ] && e2e_fail "no widget $what; the screen offers: $(e2e_labels | tr '\n' '|')"
        sleep 0.1
    done
}

# The widgets that answer clicks and show TEXT, their centres in order.
E2E_AWK_TEXT="$E2E_AWK_TEXT_OF"'
    $1 == 1 && text_of($0) == text { c[++k] = int($2 + $4 / 2) " " int($3 + $5 / 2) }'

e2e_label_at() {
    n=${2:-0}
    e2e_find "'$1'" "$E2E_AWK_TEXT
        END { if (n == 0 && k == 1) print c[1]; else if (n > 0 && n <= k) print c[n] }" \
        -v text="$1" -v n="$n"
}

e2e_move_label() {
    e2e_label_at "$@"
    e2e_move $E2E_FOUND
}

e2e_click_label() {
    e2e_label_at "$@"
    e2e_click $E2E_FOUND
}

# The row of a label: widgets that answer clicks, right of the label, whose
# height spans the label's centre line.
E2E_AWK_ROW="$E2E_AWK_TEXT_OF"'
    function in_row(i) { return s[i] == 1 && y[i] <= cy && cy < y[i] + h[i] && x[i] > x[found] }
    { s[NR] = $1; x[NR] = $2; y[NR] = $3; w[NR] = $4; h[NR] = $5; tx[NR] = text_of($0)
      if (tx[NR] == row && !found) { found = NR; cy = $3 + $5 / 2 } }'

e2e_click_beside() {
    e2e_find "'$2' beside '$1'" "$E2E_AWK_ROW
        END { if (!found) exit
              for (i = 1; i <= NR; i++)
                  if (in_row(i) && tx[i] == text) { print int(x[i] + w[i] / 2), int(cy); exit } }" \
        -v row="$1" -v text="$2"
    e2e_click $E2E_FOUND
}

e2e_click_nth_beside() {
    e2e_find "number $2 beside '$1'" "$E2E_AWK_ROW
        END { if (!found) exit
              for (i = 1; i <= NR; i++)
                  if (in_row(i)) {
                      left = 0
                      for (j = 1; j <= NR; j++)
                          if (in_row(j) && x[j] < x[i])
                              left++
                      if (left == n - 1) { print int(x[i] + w[i] / 2), int(cy); exit } } }" \
        -v row="$1" -v n="$2"
    e2e_click $E2E_FOUND
}
