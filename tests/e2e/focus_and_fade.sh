# What one screen leaves to the next. Play pressed while the title's attract
# mode fades out: the set list behind it is shown bright. A thumbnail of the
# replay list's second row clicked: though the pointer rests where the
# playback's menus have Delete, "Replay Ends" opens on Keep and "Replay
# Paused" on Continue.

e2e_settings "player Ada"
e2e_replay Replays/r1.tlr "level map-hard/01.sol" "player Ada" "at 0 tilt 10 0" "at 2 tilt 0 -10"
for n in r2 r3 r4 r5 r6; do
    cp "$E2E_USER/Replays/r1.tlr" "$E2E_USER/Replays/$n.tlr"
done
# After 20 s of flight the attract mode darkens the screen for a second
# before it plays a replay: Play is pressed half-way.
e2e_start
e2e_wait 19.2
e2e_shot 01-title-fading
e2e_key Return                      # Play, focused from the start
e2e_wait 2
e2e_shot 02-set-list-bright
e2e_key Escape
e2e_wait 1

e2e_key Down Return                 # Replay
e2e_wait 1
e2e_shot 03-replay-list

# The pointer stays on the thumbnail, which lies where the end menu has
# Delete. The menu opens on Keep: Return keeps the replay, and two Escapes
# (list, title) end the program.
e2e_click 322 355                   # r6, the second thumbnail of the second row
e2e_wait 8
e2e_shot 04-ends-on-keep
e2e_key Return
e2e_wait 1
e2e_shot 05-list-after-keep

# The pause menu opens on Continue: Return goes on playing. Paused again,
# one step right of Continue is Delete, and Yes is left of the question's No.
e2e_click 322 355
e2e_wait 2
e2e_key Escape
e2e_wait 1
e2e_shot 06-paused-on-continue
e2e_key Return
e2e_wait 1
e2e_shot 07-playing-again
e2e_key Escape
e2e_wait 1
e2e_key Right Return
e2e_shot 08-delete-question
e2e_key Left Return
e2e_wait 1
e2e_shot 09-list-without-r6

[ -e "$E2E_USER/Replays/r6.tlr" ] && e2e_fail "Right of the pause menu's first focus was not Delete"
for n in r1 r2 r3 r4 r5; do
    e2e_file "Replays/$n.tlr"
done
e2e_key Escape
e2e_wait 1
e2e_key Escape
e2e_wait_exit 0
