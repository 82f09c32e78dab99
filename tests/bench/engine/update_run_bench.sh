#!/usr/bin/env bash
# The cost of keeping an archive current: an update run against the first run.
#
# Starts groupsim with a generated group (MESSAGES messages, files and photos) and
# archives every section of it with brindle-cli (--section all, every fixed wait
# scaled to zero). A second run of the same group follows; then groupsim serves the
# same group with 100 newer messages and a third run fetches them. For each run it
# prints the requests groupsim answered (from its journal, GET /requests) and the
# time; for the update runs also the requests beyond the group's fixed pages (home,
# message range, folder and album listings, Group Info pages) as a share of the first
# run's requests, and the message pages loaded.
#
#   tests/bench/engine/update_run_bench.sh [BIN_DIR] [MESSAGES]
#   (or: cmake --build build --target bench_update_run)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
bin="${1:-$here/../../../build/bin}"
messages="${2:-1000}"
added=100
for program in groupsim brindle-cli; do
    [ -x "$bin/$program" ] || { echo "missing $bin/$program (build first)" >&2; exit 2; }
done
for tool in curl python3; do
    command -v "$tool" >/dev/null || { echo "$tool is needed to read groupsim's journal" >&2; exit 2; }
done

. "$here/../bench_service.sh"
bench_prepare brindle-update-bench
recipe="groups=1,messages=$messages,seed=7,files=40,photos=40,albums=3"
group="SimGroup1"

# The addresses groupsim answered since the journal was last cleared, one a line.
journal() {
    curl --silent --fail --proxy "$proxy" http://groupsim.control/requests |
        python3 -c 'import json, sys; print("\n".join(entry["url"] for entry in json.load(sys.stdin)))'
}
clear_journal() { curl --silent --fail --proxy "$proxy" -X DELETE -H 'Content-Length: 0' http://groupsim.control/requests >/dev/null; }
# Requests for one message or one stored file: message pages, view pages, file bytes.
item_pattern='/message/[0-9]|yahoofs\.com/|yimg\.com/|/item/[0-9]+/view|/pic/[0-9]+/view|/photos/view/|/vwp\?'

run() {
    clear_journal
    local start end
    start="$(now)"
    "$bin/brindle-cli" download --section all --group "$group" --dir "$work/archive" --pacing 0 \
        >"$work/$1.out" 2>&1 || { echo "brindle-cli ($1) failed:" >&2; tail -30 "$work/$1.out" >&2; exit 1; }
    end="$(now)"
    journal >"$work/$1.requests"
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' >"$work/$1.seconds"
}
count() { wc -l <"$1" | tr -d ' '; }
items() { grep -cE "$item_pattern" "$1" || true; }
pages() { grep -cE '/message/[0-9]' "$1" || true; }

bench_start_groupsim --generate "$recipe"
run first
run second
kill "$groupsim_pid"; wait "$groupsim_pid" 2>/dev/null || true
bench_start_groupsim --generate "$recipe,added=$added"
run third

awk -v r1="$(count "$work/first.requests")" -v t1="$(cat "$work/first.seconds")" \
    -v r2="$(count "$work/second.requests")" -v i2="$(items "$work/second.requests")" -v t2="$(cat "$work/second.seconds")" \
    -v p2="$(pages "$work/second.requests")" \
    -v r3="$(count "$work/third.requests")" -v i3="$(items "$work/third.requests")" -v t3="$(cat "$work/third.seconds")" \
    -v p3="$(pages "$work/third.requests")" -v added="$added" -v m="$messages" 'BEGIN {
    printf "group: %d messages, 40 files, 40 photos; every section (--section all), pacing 0\n", m
    printf "first run:                %6d requests  %8.2f s\n", r1, t1
    printf "update run, nothing new:  %6d requests  %8.2f s  (%d beyond the fixed pages, %d message pages)\n", r2, t2, i2, p2
    printf "   beyond the fixed pages: %6.2f%% of the first run'\''s requests; time %6.2f%% of the first run'\''s\n", 100 * i2 / r1, 100 * t2 / t1
    printf "update run, %d new:      %6d requests  %8.2f s  (%d beyond the fixed pages, %d message pages)\n", added, r3, t3, i3, p3
    printf "   beyond the fixed pages: %6.2f%% of the first run'\''s requests; time %6.2f%% of the first run'\''s\n", 100 * i3 / r1, 100 * t3 / t1
}'
