#!/usr/bin/env bash
# Resident memory of a long Messages run, and its speed.
#
# Starts groupsim with one generated group of 20,000 messages, archives it with
# brindle-cli (the real browser, every fixed wait scaled to zero) and samples, once a
# second, the resident memory of brindle-cli and of its browser processes (every
# descendant process, QtWebEngineProcess and its zygotes and renderers) from /proc,
# with the number of messages saved so far. Prints the memory just after a warm-up
# and at the end (means of 20 samples each, fewer on short runs), the growth between
# the two, the slope fitted over every sample after the warm-up, and the messages per
# second. Everything runs on loopback with a throw-away HOME.
#
#   tests/bench/engine/message_memory_bench.sh [BIN_DIR] [MESSAGES] [WARMUP]
#   (or: cmake --build build --target bench_message_memory)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
bin="${1:-$here/../../../build/bin}"
messages="${2:-20000}"
warmup="${3:-1000}"
for program in groupsim brindle-cli; do
    [ -x "$bin/$program" ] || { echo "missing $bin/$program (build first)" >&2; exit 2; }
done

. "$here/../bench_service.sh"
bench_prepare brindle-memory
bench_start_groupsim --generate "groups=1,messages=$messages,seed=7,files=0"

group="SimGroup1"
folder="$work/archive/Messages/$group"

# Resident kB of a process, and of all its descendants together.
# (Processes may end while they are read: cat skips those.)
descendants_rss() {
    { cat /proc/[0-9]*/stat 2>/dev/null || true; } | awk -v root="$1" '
        {
            # "pid (comm) state ppid ...": comm may hold blanks and parentheses.
            line = $0; sub(/^.*\) /, "", line); split(line, f, " ")
            parent[$1] = f[2]
        }
        END {
            for (pid in parent) {
                p = parent[pid]
                for (depth = 0; depth < 64 && p != "" && p != 0 && p != 1; ++depth) {
                    if (p == root) { print pid; break }
                    p = parent[p]
                }
            }
        }' |
        while read -r pid; do rss_of "$pid"; done | awk '{ s += $1 } END { print s + 0 }'
}
saved_count() { if [ -d "$folder" ]; then find "$folder" -maxdepth 1 -type f | wc -l; else echo 0; fi; }

start="$(now)"
"$bin/brindle-cli" download --section messages --group "$group" --dir "$work/archive" --pacing 0 \
    >"$work/cli.out" 2>&1 &
cli_pid=$!

# time saved main_kB browser_kB, one line a second while brindle-cli runs
: >"$work/samples"
while kill -0 "$cli_pid" 2>/dev/null; do
    main="$(rss_of "$cli_pid")"
    children="$(descendants_rss "$cli_pid")"
    echo "$(now) $(saved_count) $main $children" >>"$work/samples"
    sleep 1
done
status=0
wait "$cli_pid" || status=$?
cli_pid=""
end="$(now)"
[ "$status" -eq 0 ] || { echo "brindle-cli failed ($status):" >&2; tail -20 "$work/cli.out" >&2; exit 1; }
saved="$(saved_count)"

# Memory after the warm-up and at the end: each the mean of the first and of the last
# `span` samples (the renderer's memory swings by megabytes as it collects garbage).
awk -v warm="$warmup" -v total="$saved" -v t0="$start" -v t1="$end" -v span=20 '
    BEGIN { n = 0 }
    $2 >= warm && $3 > 0 && $4 > 0 {
        t[n] = $1; s[n] = $2; m[n] = $3; c[n] = $4; n++
        sx += $2; sy += $3; sxx += $2 * $2; sxy += $2 * $3; sz += $4; sxz += $2 * $4
    }
    END {
        if (n < 8) { print "too few samples after the warm-up"; exit 1 }
        if (n < 4 * span) span = int(n / 4)
        for (i = 0; i < span; i++) { bm += m[i]; bc += c[i]; em += m[n - 1 - i]; ec += c[n - 1 - i] }
        bm /= span; bc /= span; em /= span; ec /= span
        d = n * sxx - sx * sx
        slope_main = d ? (n * sxy - sx * sy) / d : 0
        slope_children = d ? (n * sxz - sx * sz) / d : 0
        printf "messages archived:        %d\n", total
        printf "run:                      %8.1f s  %6.1f messages/s (whole run, pacing 0)\n", t1 - t0, total / (t1 - t0)
        printf "walk after warm-up:       %6.1f messages/s (%d to %d saved)\n", (s[n-1] - s[0]) / (t[n-1] - t[0]), s[0], s[n-1]
        printf "brindle-cli RSS:          %8.1f MB -> %8.1f MB  growth %+7.1f MB  (%+.2f KB/message fitted)\n",
               bm / 1024, em / 1024, (em - bm) / 1024, slope_main
        printf "browser processes RSS:    %8.1f MB -> %8.1f MB  growth %+7.1f MB  (%+.2f KB/message fitted)\n",
               bc / 1024, ec / 1024, (ec - bc) / 1024, slope_children
        printf "together:                 growth %+7.1f MB over %d messages\n", (em + ec - bm - bc) / 1024, s[n-1] - s[0]
    }' "$work/samples"
