# Two Challenge games from the title on a set of one level, the lane: in
# the first the ball rolls back off the lane three times, two retries and
# then no ball left, and the game is over; the second reaches the goal,
# counts its coins, finishes the set and puts a new name into its table.

e2e_settings "player Ada"
e2e_level_set lane Lane e2e_lane

e2e_start
e2e_click_label Play
e2e_click_label Lane                # the lane's set
e2e_click_label Challenge
e2e_wait 1
e2e_shot 01-intro

lose_ball() {
    e2e_click 400 300               # past the intro
    e2e_click 400 300               # and "Ready?"
    xdotool mousemove_relative -- 0 60
    e2e_wait 4
}

lose_ball
e2e_shot 02-fall-out
e2e_key Return                      # "Retry Level" has the focus
e2e_wait 1
lose_ball
e2e_shot 03-fall-out-last-ball
e2e_key Return
e2e_wait 1
lose_ball
e2e_shot 04-no-ball-left
e2e_key Return                      # "Exit", the only way on
e2e_wait 1
e2e_shot 05-game-over
e2e_wait 4
e2e_shot 06-level-select

# The second game rolls forward into the goal.
e2e_click_label Challenge
e2e_wait 1
e2e_click 400 300
e2e_click 400 300
xdotool mousemove_relative -- 0 -60
e2e_wait 6
e2e_shot 07-goal
e2e_wait 2
e2e_shot 08-goal-counted
e2e_click_label Finish
e2e_wait 1
e2e_shot 09-set-complete

# "Change Name" under the table types: the name screen, a new name, back.
e2e_click_label "Change Name"
e2e_wait 1
e2e_shot 10-name
e2e_key BackSpace BackSpace BackSpace
e2e_type Bo
e2e_key Return
e2e_wait 1
e2e_shot 11-set-complete-renamed
e2e_grep 'Bo' Scores/lane.txt

e2e_key Escape                      # Select Level
e2e_wait 1
e2e_shot 12-level-select
e2e_key Escape
e2e_wait 1
e2e_key Escape
e2e_wait 1
e2e_key Escape
e2e_wait_exit 0
