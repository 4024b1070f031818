# A disk with no room for a replay, as a player meets it: the replay "Last"
# of an earlier attempt is on the disk, and the lane is rolled to its goal,
# but the recording of that attempt does not fit. Save Replay then says
# "Replay Not Saved" and saves nothing under the typed name; the earlier
# replay stays "Last", byte for byte; the failed recording holds no file
# open; and F10 leaves no broken picture in Screenshots. The pictures come
# from the X server, as the game has no room for its own.

e2e_settings "player Ada"
e2e_level_set lane Lane e2e_lane
e2e_replay --data "$E2E_FIXTURES" Replays/Last.tlr "level e2e_lane.sol" "player Old" "at 0.5 end"
cp "$E2E_USER/Replays/Last.tlr" "$E2E_DIR/earlier.tlr"

# No file the game writes may grow past 20000 bytes: the settings and the
# score file fit, a replay of seven seconds and a screenshot do not. A write
# past the limit fails as on a full disk.
trap '' XFSZ
E2E_PREFIX="prlimit --fsize=20000"

e2e_start
e2e_lane_intro
e2e_lane_goal
e2e_grab 01-goal

# Save Replay stops the recording, which the disk cannot take.
e2e_click_label "Save Replay"
e2e_grab 02-save-not-saved
xdotool key --window "$E2E_WINDOW" --repeat 16 --delay 40 BackSpace
e2e_type "Mine"
e2e_key Return
e2e_wait 1
e2e_grab 03-save-again-not-saved
grep -q "Failure to save replay 'Mine'" "$E2E_DIR/stderr" ||
    e2e_fail "the failed save was not reported"
[ -e "$E2E_USER/Replays/Mine.tlr" ] && e2e_fail "an older replay was saved as Mine"
cmp -s "$E2E_USER/Replays/Last.tlr" "$E2E_DIR/earlier.tlr" ||
    e2e_fail "the earlier attempt's replay changed"
[ -e "$E2E_USER/Replays/Last.tlr.tmp" ] && e2e_fail "the failed recording was left behind"
ls -l "/proc/$E2E_PID/fd" | grep -q "$E2E_USER" &&
    e2e_fail "a file of the user directory is still open: $(ls -l "/proc/$E2E_PID/fd" | grep "$E2E_USER")"

# Cancel: the goal screen no longer offers the replay.
e2e_key Escape
e2e_wait 1
e2e_grab 04-goal-without-save

# F10 has no room for the picture either, and leaves nothing.
e2e_key F10
e2e_wait 1
[ -n "$(ls "$E2E_USER/Screenshots")" ] &&
    e2e_fail "a screenshot that did not fit left: $(ls "$E2E_USER/Screenshots")"

e2e_quit
e2e_wait_exit 0
