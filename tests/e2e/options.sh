# The options: a new window size from the resolution screen and new volumes
# are kept when the program starts again; another ball chosen on the ball
# screen is the one that rolls in play.

e2e_settings "player                    Ada"
e2e_start
e2e_size 800 600

e2e_click_label Options
e2e_wait 1
e2e_shot 01-options

e2e_click_beside Resolution "800 x 600"
e2e_wait 1
e2e_shot 02-resolution

# The modes the display offers: how many depends on how SDL draws (scaled
# by sdl12-compat, it offers a few sizes up to the display's). The largest
# listed other than the window's own is chosen.
modes=$(e2e_labels | grep -E '^[0-9]+ x [0-9]+$')
echo "e2e: modes offered: $(echo "$modes" | tr '\n' ',')"
mode=$(echo "$modes" | grep -v '^800 x 600$' | sort -t x -k1,1nr -k2,2nr | head -n 1)
[ -n "$mode" ] || e2e_fail "no mode but the window's own: $modes"
mode_w=${mode% x *}
mode_h=${mode#* x }
e2e_click_label "$mode"
e2e_wait 2
e2e_size "$mode_w" "$mode_h"
e2e_shot 03-resolution-chosen

# Volume 3 for the sounds and 1 for the music: the buttons stand for 0 to
# 10 from the left.
e2e_key Escape
e2e_wait 1
e2e_click_nth_beside "Sound Volume" 4
e2e_click_nth_beside "Music Volume" 2
e2e_move 10 10
e2e_shot 04-options-changed

e2e_quit
e2e_wait_exit 0
e2e_grep "^width  *$mode_w\$" tiltoramarc
e2e_grep "^height  *$mode_h\$" tiltoramarc
e2e_grep '^sound_volume  *3$' tiltoramarc
e2e_grep '^music_volume  *1$' tiltoramarc

# A second start keeps both.
e2e_start
e2e_size "$mode_w" "$mode_h"
e2e_click_label Options
e2e_wait 1
e2e_move 10 10
e2e_shot 05-options-kept

e2e_click_beside Ball basic-ball
e2e_wait 2
e2e_shot 06-ball
e2e_click_label ">"
e2e_wait 2
e2e_shot 07-ball-next

e2e_key Escape
e2e_wait 1
e2e_shot 08-options-ball
e2e_key Escape
e2e_wait 1

# Play a level with it.
e2e_click_label Play
e2e_wait 1
e2e_shot 09-set-list
e2e_click_label "Easy Rolling"
e2e_wait 1
e2e_shot 10-level-select
e2e_click_label 01
e2e_wait 1
# Past the level's intro and "Ready?" where the game shows them: a click
# anywhere in the window.
e2e_click $((mode_w / 2)) $((mode_h / 2))
e2e_wait 1
e2e_click $((mode_w / 2)) $((mode_h / 2))
e2e_wait 2
e2e_shot 11-play

e2e_quit
e2e_wait_exit 0
e2e_grep '^ball_file  *ball/glass-ball/glass-ball$' tiltoramarc
e2e_grep '^sound_volume  *3$' tiltoramarc
