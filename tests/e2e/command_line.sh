# The command line: version, usage, a missing value, a mistyped option, and
# a replay that does not exist, which leads to the title screen.

out=$("$E2E_DIR/tiltorama" -v 2>&1); status=$?
[ "$status" -eq 0 ] && [ "$out" = "1.5.4" ] || e2e_fail "-v gave $status '$out'"

out=$("$E2E_DIR/tiltorama" --help 2>&1); status=$?
[ "$status" -eq 0 ] || e2e_fail "--help gave $status"
case "$out" in
    "Usage: $E2E_DIR/tiltorama [options ...]"*) ;;
    *) e2e_fail "--help printed '$out'" ;;
esac

out=$("$E2E_DIR/tiltorama" --data 2>&1); status=$?
[ "$status" -eq 1 ] && [ "$out" = "Option '--data' requires an argument." ] ||
    e2e_fail "--data without a value gave $status '$out'"

out=$("$E2E_DIR/tiltorama" --replya x 2>&1); status=$?
[ "$status" -eq 1 ] || e2e_fail "a mistyped option gave $status"
case "$out" in
    *Usage:*) ;;
    *) e2e_fail "a mistyped option printed '$out'" ;;
esac

# None of these set anything up.
[ -e "$E2E_USER" ] && e2e_fail "the user directory was made by an option that ends the program"

e2e_start --replay "$E2E_DIR/no such replay.tlr"
e2e_shot 01-title
e2e_quit
e2e_wait_exit 0
e2e_file tiltoramarc
e2e_file Replays
e2e_file Scores
e2e_file Screenshots
