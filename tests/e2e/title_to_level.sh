# A first game: title, name entry, set list, level select, a level played
# for a moment; then Escape all the way back and out of the program.

e2e_start
e2e_shot 01-title

# No player name yet: Play asks for one first.
e2e_click_label Play
e2e_shot 02-name
e2e_type Ada
e2e_shot 03-name-typed
e2e_key Return
e2e_wait 2
e2e_shot 04-set-list

e2e_click_label "Easy Rolling"
e2e_wait 2
e2e_shot 05-level-select

e2e_click_label 01
e2e_wait 2
e2e_shot 06-play
xdotool mousemove_relative -- 0 -40
e2e_wait 2
e2e_shot 07-play-tilted

e2e_key Escape
e2e_wait 2
e2e_shot 08-level-select-again
e2e_key Escape
e2e_wait 2
e2e_key Escape
e2e_wait 2
e2e_shot 09-title-again
e2e_key Escape
e2e_wait_exit 0

e2e_grep '^player  *Ada$' tiltoramarc
e2e_file Replays/Last.tlr
e2e_file Scores
e2e_file Screenshots/screen00009.png
