# Damaged files in the user directory, met as a player meets them: a window
# icon far too large for the X server to take, and a level set whose first
# level is cut short after its header. The game starts without the icon and
# says why; the level that does not load is named, shown greyed and never
# focused, and the one after it plays.

e2e_settings "player Ada"

printf 'kind icon\nsize 2048 2048\nfloor 60 120 210\nball 250 196 40\n' >"$E2E_DIR/icon.txt"
"$(dirname "$E2E_PROGRAM")/tools/images/images" "$E2E_DIR/icon.txt" "$E2E_DIR/icon.png" ||
    e2e_fail "the images tool made no icon"
e2e_user_file "$E2E_DIR/icon.png" icon/tiltorama.png

e2e_level_set dmg Damaged e2e_lane play_still
size=$(wc -c <"$E2E_USER/e2e_lane.sol")
head -c $((size / 2)) "$E2E_FIXTURES/e2e_lane.sol" >"$E2E_USER/e2e_lane.sol"

# Both levels open, as after a game that reached the second.
{
    echo OO
    for i in 1 2 3 4 5 6; do echo "359999 0 Hard"; done
    for i in $(seq 18); do echo "59999 0 Hard"; done
} >"$E2E_DIR/scores"
e2e_user_file "$E2E_DIR/scores" Scores/dmg.txt

e2e_start
e2e_shot 01-title-without-icon
grep -q "^Failure to set window icon 'icon/tiltorama.png': 2048x2048 pixels, at most 1024x1024$" \
    "$E2E_DIR/stderr" || e2e_fail "no word on the refused icon"

e2e_click_label Play
e2e_wait 1
e2e_click_label Damaged             # the damaged set
e2e_wait 1
e2e_shot 02-level-select-first-greyed
grep -q "^Failure to load level file 'e2e_lane.sol'$" "$E2E_DIR/stderr" ||
    e2e_fail "no word on the level that does not load"

# The pointer over the greyed level focuses nothing (Back keeps the focus);
# over the second level it shows that level's tables.
e2e_move 75 100
e2e_shot 03-pointer-over-greyed-level
e2e_move 148 100
e2e_shot 04-pointer-over-second-level

e2e_click_label 02                  # the second level
e2e_wait 1
e2e_shot 05-second-level-intro

e2e_quit
e2e_wait_exit 0
