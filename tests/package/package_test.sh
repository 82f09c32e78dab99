#!/usr/bin/env bash
# The Debian package as a user gets it: made by scripts/package, accepted by lintian
# (no error), appstreamcli and desktop-file-validate, then unpacked into a temporary
# root and run from there: brindle-cli's help, and a Messages download in the .msg
# format against groupsim, for which brindle-cli runs tessel from its own folder.
#
#   package_test.sh SOURCE-FOLDER BUILD-FOLDER
set -euo pipefail
source="$1"
build="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/brindle-package-test.XXXXXX")"
groupsim_pid=""
finish() {
    [ -n "$groupsim_pid" ] && kill "$groupsim_pid" 2>/dev/null && wait "$groupsim_pid" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT
step() { printf '== %s (%ss)\n' "$1" "$SECONDS"; }

step "package"
deb="$(BRINDLE_BUILD_DIR="$build" "$source/scripts/package" --built "$work/out" | tail -1)"
dpkg-deb --info "$deb" | sed -n 's/^ \(Package\|Version\|Depends\):/&/p'

step "lintian"
lintian --fail-on error "$deb"

step "unpacked"
root="$work/root"
dpkg-deb -x "$deb" "$root"
for program in brindle brindle-cli glimmer tessel; do
    [ -x "$root/usr/bin/$program" ] || { echo "no /usr/bin/$program in the package" >&2; exit 1; }
done
for file in usr/share/brindle/brindlehelp.html usr/share/man/man1/brindle.1.gz usr/share/man/man1/brindle-cli.1.gz \
    usr/share/bash-completion/completions/brindle-cli usr/share/icons/hicolor/scalable/apps/brindle.svg \
    usr/share/icons/hicolor/48x48/apps/brindle.png; do
    [ -s "$root/$file" ] || { echo "no /$file in the package" >&2; exit 1; }
done

step "appstreamcli, desktop-file-validate"
appstreamcli validate-tree --no-net "$root"
desktop-file-validate "$root/usr/share/applications/brindle.desktop"

step "bash completion"
# Each line: the words typed so far, "|", what completion offers for the last one.
completions="$(bash -c '
source /usr/share/bash-completion/bash_completion
source "$1/usr/share/bash-completion/completions/brindle-cli"
offer() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; COMPREPLY=()
          _brindle_cli; echo "$* | ${COMPREPLY[*]}"; }
offer brindle-cli do
offer brindle-cli download --sec
offer brindle-cli download --section ph
offer brindle-cli download --section a
offer brindle-cli download --ref
offer brindle-cli --debug download --format thu
offer brindle-cli settings ""
offer brindle-cli export --group G --skip
offer brindle-cli import --gr' _ "$root")"
expected="brindle-cli do | download
brindle-cli download --sec | --section
brindle-cli download --section ph | photos
brindle-cli download --section a | attachments all
brindle-cli download --ref | --refetch
brindle-cli --debug download --format thu | thunderbird
brindle-cli settings  | export import --help
brindle-cli export --group G --skip | --skip-damaged
brindle-cli import --gr | --group"
[ "$completions" = "$expected" ] || { printf 'completion offered:\n%s\nnot:\n%s\n' "$completions" "$expected" >&2; exit 1; }

step "brindle-cli --help"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
    XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
help="$("$root/usr/bin/brindle-cli" --help)"
[[ "$help" == "Usage: brindle-cli download"* ]] || { echo "brindle-cli --help printed: $help" >&2; exit 1; }

step "a download against groupsim"
"$build/bin/groupsim" --port 0 --generate "groups=1,messages=3,files=0,photos=0,deleted=0" >"$work/groupsim.out" 2>&1 &
groupsim_pid=$!
port=""
for _ in $(seq 1 200); do
    port="$(sed -n 's/^groupsim listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/groupsim.out" | head -1)"
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { cat "$work/groupsim.out" >&2; echo "groupsim did not start" >&2; exit 1; }
export http_proxy="http://127.0.0.1:$port" https_proxy="http://127.0.0.1:$port" no_proxy=""
"$root/usr/bin/brindle-cli" download --section messages --group SimGroup1 --dir "$work/archive" --format msg \
    --pacing 0 >"$work/download.out" 2>&1 || { cat "$work/download.out" >&2; exit 1; }
stored="$(find "$work/archive/Messages/SimGroup1" -name '*.msg' | wc -l)"
[ "$stored" -eq 3 ] || { cat "$work/download.out" >&2; echo "$stored messages stored as .msg, not 3" >&2; exit 1; }
step "done"
