# A level played as a player plays it, on a lane made for the test: from
# the level select through the intro, "Ready?" and "GO!" into play, the
# ball rolled to the goal by moving the mouse forward, the replay kept;
# then a second attempt that rolls back off the open end of the lane and
# is retried. The replay of the first attempt, saved under a typed name,
# plays back through the replay code to the result it recorded.

# The lane's set is the only one listed, so it comes first in the set list.
e2e_settings "player Ada"
e2e_level_set lane Lane e2e_lane

e2e_start
e2e_click_label Play                # the player is known, so the set list
e2e_wait 1
e2e_shot 01-set-list
e2e_click_label Lane                # the lane's set
e2e_wait 1
e2e_shot 02-level-select
e2e_click_label 01                  # its one level
e2e_wait 1
e2e_shot 03-intro

e2e_click 400 300
e2e_shot 04-ready
e2e_click 400 300                   # straight into play
e2e_shot 05-go

# Forward: the floor tilts away from the camera and the ball rolls off
# towards the goal.
xdotool mousemove_relative -- 0 -60
e2e_wait 1
e2e_shot 06-rolling
e2e_wait 6
e2e_shot 07-goal

# The replay saved under a typed name; it is whole and plays back to the
# goal it recorded. Then Finish, at the set's last level, goes back to the
# level select.
e2e_click_label "Save Replay"
xdotool key --window "$E2E_WINDOW" --repeat 16 --delay 40 BackSpace
e2e_type "LaneGoal"
e2e_shot 08-save
e2e_key Return
e2e_wait 1
e2e_shot 09-goal-after-save
e2e_file Replays/LaneGoal.tlr
e2e_replay_plays LaneGoal
e2e_grep 'Ada' Scores/lane.txt

e2e_click_label Finish
e2e_wait 1
e2e_shot 10-level-select-after-goal

# Second run: back, off the open end of the lane.
e2e_click_label 01
e2e_wait 1
e2e_click 400 300
e2e_click 400 300
xdotool mousemove_relative -- 0 60
e2e_wait 4
e2e_shot 11-fall-out
e2e_click_label "Retry Level"
e2e_wait 1
e2e_shot 12-intro-again
e2e_click 400 300
e2e_wait 3
e2e_shot 13-set-after-retry

# Escape pauses; Escape again plays on; Quit leaves the level.
e2e_key Escape
e2e_wait 1
e2e_shot 14-pause
e2e_key Escape
e2e_wait 1
e2e_shot 15-playing-on
e2e_key Escape
e2e_wait 1
e2e_click_label Quit
e2e_wait 1
e2e_shot 16-level-select-after-quit

e2e_key Escape
e2e_wait 1
e2e_key Escape
e2e_wait 1
e2e_key Escape
e2e_wait_exit 0

e2e_file Replays/Last.tlr
