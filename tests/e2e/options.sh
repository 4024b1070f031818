# The options: a new window size from the resolution screen and new volumes
# are kept when the program starts again; another ball chosen on the ball
# screen is the one that rolls in play.

e2e_settings "player                    Ada"
e2e_start
e2e_size 800 600

e2e_click 400 428
e2e_wait 1
e2e_shot 01-options

e2e_click 510 147
e2e_wait 1
e2e_shot 02-resolution

# The display's one mode, twice the window's area.
e2e_click 170 329
e2e_wait 2
e2e_size 1024 768
e2e_shot 03-resolution-chosen

e2e_key Escape
e2e_wait 1
e2e_click 596 523
e2e_click 540 569
e2e_move 10 10
e2e_shot 04-options-changed

e2e_quit
e2e_wait_exit 0
e2e_grep '^width  *1024$' tiltoramarc
e2e_grep '^height  *768$' tiltoramarc
e2e_grep '^sound_volume  *3$' tiltoramarc
e2e_grep '^music_volume  *1$' tiltoramarc

# A second start keeps both.
e2e_start
e2e_size 1024 768
e2e_click 512 548
e2e_wait 1
e2e_move 10 10
e2e_shot 05-options-kept

e2e_click 643 685
e2e_wait 2
e2e_shot 06-ball
e2e_click 711 275
e2e_wait 2
e2e_shot 07-ball-next

e2e_key Escape
e2e_wait 1
e2e_shot 08-options-ball
e2e_key Escape
e2e_wait 1

# Play a level with it.
e2e_click 512 305
e2e_wait 1
e2e_shot 09-set-list
e2e_click 282 141
e2e_wait 1
e2e_shot 10-level-select
e2e_click 96 128
e2e_wait 1
# Past the level's intro and "Ready?" where the game shows them.
e2e_click 512 384
e2e_wait 1
e2e_click 512 384
e2e_wait 2
e2e_shot 11-play

e2e_quit
e2e_wait_exit 0
e2e_grep '^ball_file  *ball/glass-ball/glass-ball$' tiltoramarc
e2e_grep '^sound_volume  *3$' tiltoramarc
