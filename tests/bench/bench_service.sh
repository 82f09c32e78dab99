# Sourced by the benchmark scripts that run brindle-cli against groupsim:
#   bench_prepare NAME             a throw-away folder $work (removed on exit) with HOME
#                                  and the XDG folders below it
#   bench_start_groupsim ARGS...   groupsim on a free loopback port with ARGS, its output in
#                                  $work/groupsim.out; sets $proxy and exports it as the
#                                  HTTP proxy
#   rss_of PID                     resident memory of a process in KB (0 once it has ended)
#   now                            the time in seconds, with fractions
# On exit, the processes in $cli_pid and $groupsim_pid are stopped.

groupsim_pid=""
cli_pid=""

bench_cleanup() {
    for pid in $cli_pid $groupsim_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}

bench_prepare() {
    work="$(mktemp -d "${TMPDIR:-/tmp}/$1-XXXXXX")"
    trap bench_cleanup EXIT
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CACHE_HOME="$work/home/.cache"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
}

bench_start_groupsim() {
    "$bin/groupsim" --port 0 "$@" >"$work/groupsim.out" 2>&1 &
    groupsim_pid=$!
    local port=""
    for _ in $(seq 1 600); do
        port="$(sed -n 's/^groupsim listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/groupsim.out" | head -1)"
        [ -n "$port" ] && break
        kill -0 "$groupsim_pid" 2>/dev/null || break
        sleep 0.05
    done
    [ -n "$port" ] || { echo "groupsim did not start:" >&2; cat "$work/groupsim.out" >&2; exit 1; }
    proxy="http://127.0.0.1:$port"
    export http_proxy="$proxy" https_proxy="$proxy"
    unset no_proxy NO_PROXY
}

rss_of() { awk '/^VmRSS:/ { print $2; exit }' "/proc/$1/status" 2>/dev/null || echo 0; }
now() { date +%s.%N; }
