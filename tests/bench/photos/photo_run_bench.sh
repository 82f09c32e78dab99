#!/usr/bin/env bash
# A Photos run against fetching the same addresses with curl, and its resident memory.
#
# Starts groupsim with one generated group of 300 photos of 2 MB each on the chosen
# generation of photo pages, archives it with brindle-cli (the real browser, every
# fixed wait scaled to zero) while sampling brindle-cli's resident memory from /proc
# every 0.2 s, then asks groupsim again for every address the run asked for (pages,
# view pages, pictures), in the same order, with one curl process through the same
# proxy, writing the answers to files and flushing them to the disk at the end (the
# program flushes each picture before renaming it into place). Prints both times, their ratio, the bytes archived, and brindle-cli's
# resident memory once the browser is up (before the first picture) and at its peak.
# Everything runs on loopback with a throw-away HOME below TMPDIR (TMPDIR=/dev/shm
# compares the transfers without the disk).
#
#   tests/bench/photos/photo_run_bench.sh [BIN_DIR] [PHOTOS] [SIZE] [SITE]
#   SITE: current (default), browse or oldest
#   (or: cmake --build build --target bench_photo_run)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
bin="${1:-$here/../../../build/bin}"
photos="${2:-300}"
size="${3:-2m}"
site="${4:-current}"
for program in groupsim brindle-cli; do
    [ -x "$bin/$program" ] || { echo "missing $bin/$program (build first)" >&2; exit 2; }
done
command -v curl >/dev/null || { echo "curl is needed for the baseline" >&2; exit 2; }

. "$here/../bench_service.sh"
bench_prepare brindle-photo-bench
bench_start_groupsim --log-file "$work/requests.log" \
    --generate "groups=1,messages=5,files=0,seed=7,photos=$photos,photosize=$size,photosite=$site"

group="SimGroup1"
folder="$work/archive/Photos/$group"
stored_count() { if [ -d "$folder" ]; then find "$folder" -type f ! -name '.*' | wc -l; else echo 0; fi; }

start="$(now)"
"$bin/brindle-cli" download --section photos --group "$group" --dir "$work/archive" --pacing 0 \
    >"$work/cli.out" 2>&1 &
cli_pid=$!
# time stored rss_kB, five lines a second while brindle-cli runs
: >"$work/samples"
while kill -0 "$cli_pid" 2>/dev/null; do
    echo "$(now) $(stored_count) $(rss_of "$cli_pid")" >>"$work/samples"
    sleep 0.2
done
status=0
wait "$cli_pid" || status=$?
cli_pid=""
end="$(now)"
[ "$status" -eq 0 ] || { echo "brindle-cli failed ($status):" >&2; tail -20 "$work/cli.out" >&2; exit 1; }
cli_seconds="$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
stored="$(stored_count)"
bytes="$(find "$folder" -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')"

# The baseline: every address the run asked for, in order, through the same proxy,
# each answer written to a file of the same file system and flushed to the disk at the
# end, as the program flushes every picture before it renames it into place.
mkdir -p "$work/curl"
awk -v dir="$work/curl" '$1 == "GET" { n++; printf "url = \"%s\"\noutput = \"%s/%d\"\n", $2, dir, n }' \
    "$work/requests.log" >"$work/curl.cfg"
asked="$(grep -c '^url' "$work/curl.cfg")"
start="$(now)"
curl --silent --show-error --proxy "$proxy" --config "$work/curl.cfg"
sync "$work"/curl/*
end="$(now)"
curl_seconds="$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"

awk -v n="$stored" -v bytes="$bytes" -v asked="$asked" -v cli="$cli_seconds" -v curl="$curl_seconds" -v site="$site" '
    $3 > 0 { if (!seen && $2 < 1) base = $3; if ($2 >= 1) seen = 1; if ($3 > peak) peak = $3 }
    END {
        printf "photo pages:             %s\n", site
        printf "photos archived:         %d (%.1f MB)\n", n, bytes / 1048576
        printf "requests of the run:     %d\n", asked
        printf "brindle-cli:             %8.2f s  %7.1f MB/s (browser, pacing 0, whole run)\n", cli, bytes / 1048576 / cli
        printf "curl, same requests:     %8.2f s  %7.1f MB/s (into files, flushed)\n", curl, bytes / 1048576 / curl
        printf "ratio brindle / curl:    %8.2f (time)\n", cli / curl
        printf "brindle-cli RSS:         %8.1f MB before the first picture, peak %8.1f MB, growth %+7.1f MB\n",
               base / 1024, peak / 1024, (peak - base) / 1024
    }' "$work/samples"
