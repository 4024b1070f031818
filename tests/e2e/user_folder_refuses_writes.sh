# A user directory that takes no files, as a player meets it: the level
# starts all the same, unrecorded, and its intro says once, as the error
# stream does, that replays and scores cannot be saved; the goal offers no
# replay to save, the score file that cannot be written is reported, and a
# retry starts without the warning again. The pictures come from the X
# server, as the game cannot write its own.

e2e_settings "player Ada"
e2e_level_set lane Lane e2e_lane
ls -A "$E2E_USER" >"$E2E_DIR/before"

# Root writes anywhere: the game runs as nobody then, in a folder it may
# read but not write.
chmod -R a+rX "$E2E_USER"
chmod 555 "$E2E_USER"
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$E2E_DIR"
    E2E_PREFIX="setpriv --reuid=65534 --regid=65534 --clear-groups"
fi
# shellcheck disable=SC2086
$E2E_PREFIX sh -c 'touch "$1/probe"' sh "$E2E_USER" 2>/dev/null &&
    e2e_fail "the user directory takes files, so nothing here would be shown"

e2e_start
e2e_lane_intro                      # the level starts
e2e_grab 01-intro-warning
[ "$(grep -c "replays and scores cannot be saved" "$E2E_DIR/stderr")" -eq 1 ] ||
    e2e_fail "the warning is not on the error stream once"

e2e_lane_goal
e2e_grab 02-goal-without-save
grep -q "Failure to save user score file 'Scores/lane.txt'" "$E2E_DIR/stderr" ||
    e2e_fail "the score file that could not be written was not reported"

# Retry Level (the button row has no Save Replay): no second warning.
e2e_click_label "Retry Level"
e2e_wait 1
e2e_grab 03-intro-again
[ "$(grep -c "replays and scores cannot be saved" "$E2E_DIR/stderr")" -eq 1 ] ||
    e2e_fail "the warning came again"

e2e_quit
e2e_wait_exit 0
ls -A "$E2E_USER" | cmp -s - "$E2E_DIR/before" ||
    e2e_fail "the user directory changed: $(ls -A "$E2E_USER")"
