# A level rolled to its goal, its replay saved under a typed name from the
# goal screen ("Save Replay"), the name asked again with the overwrite
# question; then from the title the replay list offers the saved replay,
# which plays back to its end, where Keep returns to the list.

e2e_settings "player Ada"
e2e_level_set lane Lane e2e_lane

e2e_start
e2e_lane_intro
e2e_lane_goal
e2e_shot 01-goal

# The entry proposes the set and level; the typed name loses "/" and ":".
e2e_click_label "Save Replay"
e2e_shot 02-save-proposed
xdotool key --window "$E2E_WINDOW" --repeat 16 --delay 40 BackSpace
e2e_type "Sunny/Run:1"
e2e_shot 03-save-typed
e2e_key Return                      # typing gave Save the focus
e2e_wait 1
e2e_shot 04-goal-after-save
e2e_file Replays/SunnyRun1.tlr
[ -e "$E2E_USER/Replays/Last.tlr" ] && e2e_fail "the saved replay is still called Last"

# A second goal saved under the same name: "Overwrite?" asks, "No" has
# the focus and returns to the entry, "Yes" replaces the older replay.
e2e_click_label "Retry Level"
e2e_wait 1
e2e_lane_goal
e2e_click_label "Save Replay"
xdotool key --window "$E2E_WINDOW" --repeat 16 --delay 40 BackSpace
e2e_type "SunnyRun1"
e2e_key Return
e2e_shot 05-overwrite
e2e_key Return                      # No
e2e_shot 06-save-again
e2e_click_label Save
e2e_click_label Yes
e2e_wait 1
e2e_shot 07-goal-after-overwrite
[ -e "$E2E_USER/Replays/Last.tlr" ] && e2e_fail "the second goal was not saved"
e2e_replay_plays SunnyRun1

# Finish, back to the title, and the list with the saved replay.
e2e_click_label Finish
e2e_wait 1
e2e_key Escape
e2e_wait 1
e2e_key Escape
e2e_wait 1
e2e_click_label Replay
e2e_wait 1
e2e_shot 08-list-with-saved
e2e_click_label "SunnyRu..."         # its name, cut to fit under its picture
e2e_wait 2
e2e_shot 09-playback
e2e_wait 7
e2e_shot 10-replay-ends
e2e_key Return                      # Keep
e2e_wait 1
e2e_shot 11-list-again
e2e_file Replays/SunnyRun1.tlr
e2e_key Escape
e2e_wait 1
e2e_key Escape
e2e_wait_exit 0
