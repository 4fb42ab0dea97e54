#!/usr/bin/env bash
# Runs the program with each kind of command line and no display in its environment, and
# checks what it writes to standard output and standard error and its exit status; then
# that help2man makes the manual page's options from --help, and that the manual page
# lists the same options.
# Usage: check_cli.sh PROGRAM VERSION MANUAL_PAGE
set -uo pipefail

[ $# -eq 3 ] || { echo "usage: $0 PROGRAM VERSION MANUAL_PAGE" >&2; exit 2; }
program=$1
version=$2
manual=$3

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run [VAR=value...] -- ARG...: the program with no display at all (and the variables
# given), its output in $scratch/out and $scratch/err, its status in $status. A program
# that opened a window would wait for the user; the timeout ends it with status 124.
run() {
    local vars=()
    while [ "$1" != -- ]; do vars+=("$1"); shift; done
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "${vars[@]}" \
        timeout 20 "$program" "$@" >"$scratch/out" 2>"$scratch/err"
    status=$?
}

expect() { # what status stdout stderr: stdout and stderr exact, "" for empty
    local what=$1
    [ "$status" = "$2" ] || fail "$what: exit status $status, not $2"
    [ "$(cat "$scratch/out")" = "$3" ] || fail "$what: standard output is '$(cat "$scratch/out")', not '$3'"
    [ "$(cat "$scratch/err")" = "$4" ] || fail "$what: standard error is '$(cat "$scratch/err")', not '$4'"
}

# --help: the usage first, the options, the keys, on standard output alone.
run -- --help
[ "$status" = 0 ] || fail "--help: exit status $status, not 0"
[ -s "$scratch/err" ] && fail "--help wrote to standard error: $(cat "$scratch/err")"
[ "$(head -n 1 "$scratch/out")" = "Usage: telvaro [OPTION]" ] ||
    fail "--help does not begin with the usage: $(head -n 1 "$scratch/out")"
for line in "Options:" \
            "      --help     display this help and exit" \
            "      --version  output version information and exit" \
            "Keys in the plot area:" \
            "  Left, Right, Up, Down  one pixel; ten with Shift" \
            "  Home, End              to the left or the right edge" \
            "  Page Up, Page Down     to the top or the bottom edge" \
            "  Escape                 take the crosshair away" \
            "  Ctrl+C                 copy the plot area's picture and, after a plot, the" \
            "  Menu, Shift+F10        the plot area's menu (a right click opens it too):" \
            "  Space                  after a plot, play the followed curve (or curve 1) as"; do
    grep -qxF -- "$line" "$scratch/out" || fail "--help has no line '$line'"
done
grep -q '^  1, 2, 3  *after a plot, the horizontal line onto curve 1, 2 or 3' "$scratch/out" ||
    fail "--help does not say what 1, 2 and 3 do"
long=$(awk 'length > 79' "$scratch/out")
[ -z "$long" ] || fail "--help has lines longer than 79 columns: $long"
cp "$scratch/out" "$scratch/help"

# --version: the name and the project's version.
run -- --version
expect "--version" 0 "telvaro $version" ""

# The first argument decides, as for the programs that parse with getopt_long.
run -- --version --help
expect "--version --help" 0 "telvaro $version" ""
run -- --help --bogus
[ "$status" = 0 ] && cmp -s "$scratch/out" "$scratch/help" || fail "--help --bogus is not --help"

# Anything else: one line naming it and --help, status 2, nothing on standard output.
for arg in --bogus -h -V --Help --versio --help=yes -display :0 plot ""; do
    run -- "$arg"
    expect "argument '$arg'" 2 "" "telvaro: unrecognized argument '$arg'; try 'telvaro --help'"
done

# None: the window is wanted, and there is no display to open it on.
run --
expect "no arguments" 1 "" "telvaro: no display to open the window on (DISPLAY is not set)"

# With a display at hand, an unknown argument still opens no window, and --help none.
run QT_QPA_PLATFORM=offscreen -- --bogus
expect "--bogus with a display" 2 "" "telvaro: unrecognized argument '--bogus'; try 'telvaro --help'"
run QT_QPA_PLATFORM=offscreen -- --help
[ "$status" = 0 ] && cmp -s "$scratch/out" "$scratch/help" || fail "--help with a display: status $status"

# An answer that cannot be written is an error, as for the GNU tools.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help >/dev/full 2>"$scratch/err"
status=$?
[ "$status" = 1 ] || fail "--help into a full disk: exit status $status, not 1"
[ "$(cat "$scratch/err")" = "telvaro: write error" ] ||
    fail "--help into a full disk says '$(cat "$scratch/err")'"

# help2man reads both answers into a manual page with an options section of its own.
if ! command -v help2man >/dev/null; then
    fail "help2man is not installed (scripts/deps.sh test installs it)"
else
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM \
        help2man --no-info --no-discard-stderr "$program" >"$scratch/page" 2>"$scratch/err" ||
        fail "help2man failed: $(cat "$scratch/err")"
    grep -q "^\.TH TELVARO \"1\" .* \"telvaro $version\"" "$scratch/page" ||
        fail "help2man's page does not name version $version: $(grep '^\.TH' "$scratch/page")"
    options=$(sed -n '/^\.SH OPTIONS/,/^\.S[HS] /p' "$scratch/page")
    for option in help version; do
        grep -qxF "\\fB\\-\\-$option\\fR" <<<"$options" ||
            fail "help2man's OPTIONS section has no --$option: $options"
    done
fi

# The manual page lists the same options.
listed=$(sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$manual" | grep '^\.B \\-\\-' | sort)
[ "$listed" = "$(printf '.B \\-\\-help\n.B \\-\\-version')" ] ||
    fail "the manual page's OPTIONS list '$listed', not --help and --version"

[ "$failures" = 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "every check holds"
