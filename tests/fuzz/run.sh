#!/bin/sh
# Runs every fuzz target of a fuzzing build for a bounded time, all at once,
# each from its seed corpus, and prints per target the executions run and
# the findings (crash, leak, timeout and out-of-memory inputs) kept.
# Usage: tests/fuzz/run.sh FUZZ_BUILD PLAIN_BUILD SECONDS
# Exits non-zero when any target has a finding.
set -u
fuzz=$(cd "${1:?fuzzing build folder}" && pwd)
plain=$(cd "${2:?plain build folder}" && pwd)
seconds=${3:-180}
here=$(cd "$(dirname "$0")" && pwd)

seeds="$fuzz/seeds"
rm -rf "$seeds"
mkdir -p "$seeds"
"$fuzz/tests/fuzz/make_seeds" "$seeds" || exit 1

# The client takes the same command streams as the stream reader.
mkdir -p "$seeds/fuzz_client"
cp "$seeds/fuzz_cmd"/* "$seeds/fuzz_client/"

# Level seeds: every level the build made, fixtures and shipped models.
mkdir -p "$seeds/fuzz_level"
find "$plain/fixtures" "$plain/data" -name '*.sol' 2>/dev/null | while read -r f; do
    cp "$f" "$seeds/fuzz_level/$(echo "$f" | tr '/' '_')"
done
rm -rf "$seeds/fuzz_level_head"
cp -r "$seeds/fuzz_level" "$seeds/fuzz_level_head"

# Every input becomes a file: keep those in memory when the host allows,
# which makes the targets about ten times faster than on disk.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=$(mktemp -d /dev/shm/tiltorama-fuzz.XXXXXX)
else
    export TMPDIR=$(mktemp -d "$fuzz/tmp.XXXXXX")
fi
trap 'rm -rf "$TMPDIR"' EXIT
export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1

pids=""
for bin in "$fuzz"/tests/fuzz/fuzz_*; do
    [ -x "$bin" ] || continue
    name=$(basename "$bin")
    corpus="$fuzz/corpus/$name"
    findings="$fuzz/findings/$name"
    mkdir -p "$corpus" "$findings" "$seeds/$name"
    (
        cd "$findings" &&
        "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" \
            "$corpus" "$seeds/$name" > "$fuzz/$name.log" 2>&1
    ) &
    pids="$pids $!"
done
for p in $pids; do wait "$p"; done

status=0
for bin in "$fuzz"/tests/fuzz/fuzz_*; do
    [ -x "$bin" ] || continue
    name=$(basename "$bin")
    log="$fuzz/$name.log"
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)
    found=$(find "$fuzz/findings/$name" -type f \( -name 'crash-*' -o -name 'leak-*' \
        -o -name 'timeout-*' -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
    if [ -z "$execs" ]; then
        echo "$name: did not finish; see $log"
        tail -n 20 "$log"
        status=1
        continue
    fi
    echo "$name: ${execs} executions (${rate}/s), ${found} findings"
    if [ "$found" -ne 0 ]; then
        status=1
        grep -m 5 -E 'ERROR|SUMMARY|accepted level|runtime error' "$log"
        ls "$fuzz/findings/$name"
    fi
done
exit $status
