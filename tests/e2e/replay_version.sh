# A replay recorded on another version of its level warns before it plays:
# Return starts the playback, Escape goes straight to its end. Named with
# -r, it plays on its own and ends with Quit.

mkdir -p "$E2E_DIR/v2/map-hard"
sed 's/version\x001\.0\x00/version\x002.0\x00/' "$E2E_DATA/map-hard/01.sol" >"$E2E_DIR/v2/map-hard/01.sol"
cmp -s "$E2E_DATA/map-hard/01.sol" "$E2E_DIR/v2/map-hard/01.sol" && e2e_fail "the level's version was not changed"

e2e_replay --data "$E2E_DIR/v2" "$E2E_DIR/changed.tlr" "level map-hard/01.sol" "at 0 tilt 8 0" "at 3 end"

e2e_start -r "$E2E_DIR/changed.tlr"
e2e_shot 01-warning
e2e_key Return
e2e_wait 0.3
e2e_shot 02-replay-label
e2e_wait 6
e2e_shot 03-replay-ends
e2e_key Escape
e2e_wait_exit 0

e2e_start -r "$E2E_DIR/changed.tlr"
e2e_key Escape
e2e_wait 1
e2e_shot 04-replay-ends-at-once
e2e_key Return
e2e_wait_exit 0
