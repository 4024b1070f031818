# The replay list from the title: two pages of replays made by the replay
# maker (a damaged file and an unfinished recording are passed over), the
# status panel following the pointer, a playback to its end, its deletion
# with the page falling back, a pause and Keep, and the way out.

e2e_replay Replays/a-fall.tlr "level map-hard/01.sol" "player Ada" \
    "at 0 tilt 10 0" "at 2 tilt 0 -10"
e2e_replay Replays/b-stop.tlr "level map-hard/05.sol" "player Bob" "at 3 end"
for n in c d e f g h; do
    cp "$E2E_USER/Replays/b-stop.tlr" "$E2E_USER/Replays/$n-copy.tlr"
done
cp "$E2E_DATA/gui/demo1.tlr" "$E2E_USER/Replays/i-goal.tlr"

# The first level of the hard set has a time limit: its clock counts down,
# and the replay still plays back to the time its header books.
e2e_replay_plays a-fall

# Not to be listed: a text, a replay cut inside its header, and one whose
# attempt never ended (its time still 0).
echo "not a replay" >"$E2E_USER/Replays/notes.tlr"
head -c 40 "$E2E_USER/Replays/a-fall.tlr" >"$E2E_USER/Replays/cut.tlr"
cp "$E2E_USER/Replays/a-fall.tlr" "$E2E_USER/Replays/unfinished.tlr"
printf '\000\000\000\000' | dd of="$E2E_USER/Replays/unfinished.tlr" bs=1 seek=8 conv=notrunc 2>/dev/null

e2e_start
e2e_key Down Return
e2e_wait 1
e2e_shot 01-list-page-1

# The panel shows the replay under the pointer.
e2e_move_label b-stop
e2e_shot 02-status-of-b-stop

e2e_click_label Next
e2e_shot 03-list-page-2

# The one replay of page 2 plays to its end.
e2e_click_label i-goal
e2e_shot 04-playback-label
e2e_wait 2
e2e_shot 05-playback
e2e_wait 8
e2e_shot 06-replay-ends

# Delete stands left of Keep, which has the focus; "No" has it in the question.
e2e_key Left Return
e2e_shot 07-delete-question
e2e_key Left Return
e2e_wait 1
e2e_shot 08-list-page-1-again
[ -e "$E2E_USER/Replays/i-goal.tlr" ] && e2e_fail "the deleted replay is still there"

# A pause, and Keep from the pause menu.
e2e_click_label a-fall
e2e_wait 2
e2e_key Escape
e2e_shot 09-paused
e2e_key Right Right Return
e2e_wait 1
e2e_shot 10-list-after-keep
e2e_file Replays/a-fall.tlr

e2e_key Escape
e2e_wait 1
e2e_shot 11-title
e2e_key Escape
e2e_wait_exit 0
