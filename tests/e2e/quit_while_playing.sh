# Closing the window in the middle of an attempt ends the program normally
# and leaves the attempt's replay whole.

e2e_settings "player                    Ada"
e2e_start
e2e_click_label Play
e2e_wait 2
e2e_click_label "Easy Rolling"
e2e_wait 2
e2e_click_label 01
e2e_wait 1
e2e_click 400 300                   # past the level intro
e2e_click 400 300                   # and "Ready?" into play
e2e_wait 2
e2e_shot 01-play
e2e_quit
e2e_wait_exit 0

e2e_file Replays/Last.tlr
[ -e "$E2E_USER/Replays/Last.tlr.tmp" ] && e2e_fail "the recording was left unfinished"
# A whole replay: the magic, and more than its header.
magic=$(od -An -tx1 -N4 "$E2E_USER/Replays/Last.tlr" | tr -d ' ')
[ "$magic" = "af544c52" ] || e2e_fail "replay starts with $magic"
[ "$(wc -c <"$E2E_USER/Replays/Last.tlr")" -gt 1000 ] || e2e_fail "replay holds no play"
# Booked: the time of the attempt (bytes 8 to 11) is set.
time=$(od -An -tu4 -j8 -N4 "$E2E_USER/Replays/Last.tlr" | tr -d ' ')
[ "$time" -gt 0 ] || e2e_fail "the replay has no result"
