# A level played for a moment leaves its replay; from the title the replay
# list offers it, and it plays back to its end, where Keep returns to the
# list.

e2e_settings "player Ada"
e2e_start
e2e_click 400 237
e2e_wait 1
e2e_click 220 110
e2e_wait 1
e2e_click 75 100
e2e_wait 1
xdotool mousemove_relative -- 0 -30
e2e_wait 3
e2e_shot 01-play
e2e_key Escape
e2e_wait 1
e2e_key Escape
e2e_wait 1
e2e_key Escape
e2e_wait 1
e2e_shot 02-title
e2e_file Replays/Last.tlr

e2e_click 400 300
e2e_wait 1
e2e_shot 03-list-with-last
e2e_click 167 170
e2e_wait 2
e2e_shot 04-playback
e2e_wait 6
e2e_shot 05-replay-ends
e2e_key Return
e2e_wait 1
e2e_shot 06-list-again
e2e_file Replays/Last.tlr
e2e_key Escape
e2e_wait 1
e2e_key Escape
e2e_wait_exit 0
