# A replay named on the command line plays on its own: the "Replay" label,
# the playback with its heads-up display, a pause and its continuation, the
# end with Quit and Repeat; Repeat plays it again and Quit ends the program.

e2e_replay "$E2E_DIR/elsewhere/run.tlr" \
    "level map-hard/01.sol" "player Ada" \
    "at 0 tilt 10 0" "at 2 tilt 0 -10" "at 5 end"

E2E_SETTLE=0.4                      # past the fade-in, within the label's second
e2e_start_alone "$E2E_DIR/elsewhere/run.tlr"
e2e_shot 01-replay-label
e2e_wait 1.5
e2e_shot 02-playback

# The default pause key is Escape.
e2e_key Escape
e2e_shot 03-paused
e2e_key Escape
e2e_wait 1
e2e_shot 04-continued

e2e_wait 6
e2e_shot 05-ends

# Repeat stands left of Quit, which has the focus.
e2e_key Left Return
e2e_wait 2
e2e_shot 06-repeated
e2e_wait 6
e2e_shot 07-ends-again
e2e_key Return
e2e_wait_exit 0

# The replay was only watched: nothing of it went into the user directory.
[ -e "$E2E_USER/Replays/run.tlr" ] && e2e_fail "the replay was copied into the user directory"
[ -e "$E2E_DIR/elsewhere/run.tlr" ] || e2e_fail "the replay went away"
