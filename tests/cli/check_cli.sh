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

expect() { # what status stdout stderr: the exact bytes of each stream, "" for none
    local what=$1
    [ "$status" = "$2" ] || fail "$what: exit status $status, not $2"
    same "$what: standard output" "$3" "$scratch/out"
    same "$what: standard error" "$4" "$scratch/err"
}

# same what TEXT FILE: FILE holds exactly the bytes of TEXT, its newlines included. $(...)
# would drop trailing newlines, so a missing or doubled one could not be seen.
same() {
    printf '%s' "$2" >"$scratch/expected"
    cmp -s "$scratch/expected" "$3" ||
        fail "$1 is not as written here (- expected, + given):
$(diff -u "$scratch/expected" "$3" | tail -n +3 | head -n 20)"
}

nl=$'\n'

# --help: every byte of it, on standard output alone, the last line ended as every other.
help=$(cat <<'END'
Usage: telvaro [OPTION]...
Plot the response curves of a radio-frequency filter design.

Opens one window, the plot panel of a radio-frequency filter-design tool.
"Print Plots" (Alt+O) draws three built-in response curves over the plot
area, scaled to fit, with a dotted grid, tick marks, numeric axis labels and a
vertical axis title; "Clear Plots" (Alt+C) takes them away again; "Exit"
(Alt+E) or closing the window ends the program. While the left mouse button
is held in the plot area, a crosshair follows the pointer and two labels show
its position in the units of the diagram. The five parameter fields accept
only the characters of a number.

Options:
      --high-contrast     use the high-contrast look, whatever the desktop asks
      --no-high-contrast  use the usual look, whatever the desktop asks
      --help              display this help and exit
      --version           output version information and exit
Without either of the first two, the high-contrast look follows the desktop: a
HighContrast or HighContrastInverse GTK theme (from the XSETTINGS manager, else
GTK_THEME, else gtk-3.0/settings.ini), GNOME's high-contrast setting, or a KDE
colour scheme named as high contrast; it changes while the program runs when
the desktop's setting does.

Keys in the plot area:
  Left, Right, Up, Down  one pixel; ten with Shift
  Home, End              to the left or the right edge
  Page Up, Page Down     to the top or the bottom edge
  1, 2, 3                after a plot, the horizontal line onto curve 1, 2 or 3
                         in the crosshair's column; Left, Right, Home and End
                         then follow that curve
  Escape                 take the crosshair away
  Ctrl+C                 copy the plot area's picture and, after a plot, the
                         values of its curves as tab-separated text
  Menu, Shift+F10        the plot area's menu (a right click opens it too):
                         Copy Picture, Copy Values, Copy Both, Show Values
  Space                  after a plot, play the followed curve (or curve 1) as
                         a tone from the crosshair to the right edge, high for
                         high values; any key stops it
  ], [                   after a plot, the next or the previous peak or valley
                         of the followed curve (or curve 1)
  ., ,                   after a plot, the next or the previous place where
                         another curve crosses the followed curve (or curve 1)
  G, Shift+G             the next or the previous vertical grid line, the
                         edges included; on the followed curve while one is
  T                      after a plot, the "Telvaro Values" window: a table of
                         the plotted values, one row per pixel column; Enter
                         on a row takes the crosshair there, Ctrl+C copies the
                         selected rows, Escape closes it
The crosshair works from the keyboard while the plot area has the focus (Tab
from the last parameter field, or Enter in it). A key that moves it shows it
when it is not shown: at once where that key takes it, and for an arrow where
the keyboard last left it (the middle the first time). A jump with nowhere to
go plays a short low tone.

Exit status:
  0  the window was closed, or after --help or --version
  1  no display to open the window on, or the answer could not be written
  2  an argument the program does not know
END
)$nl
run -- --help
expect "--help" 0 "$help" ""
long=$(awk 'length > 79' "$scratch/out")
[ -z "$long" ] || fail "--help has lines longer than 79 columns: $long"

# --version: the name and the project's version.
run -- --version
expect "--version" 0 "telvaro $version$nl" ""

# The first argument decides, as for the programs that parse with getopt_long.
run -- --version --help
expect "--version --help" 0 "telvaro $version$nl" ""
run -- --help --bogus
expect "--help --bogus" 0 "$help" ""
# The look's two options open the window, so they leave --help and --version to answer.
run -- --high-contrast --version
expect "--high-contrast --version" 0 "telvaro $version$nl" ""
run -- --no-high-contrast --help
expect "--no-high-contrast --help" 0 "$help" ""
run -- --high-contrast --bogus
expect "--high-contrast --bogus" 2 "" "telvaro: unrecognized argument '--bogus'; try 'telvaro --help'$nl"
# Alone they ask for the window, as no arguments do.
for arg in --high-contrast --no-high-contrast; do
    run -- "$arg"
    expect "$arg alone" 1 "" "telvaro: no display to open the window on (DISPLAY is not set)$nl"
done

# Anything else: one line naming it and --help, status 2, nothing on standard output.
for arg in --bogus -h -V --Help --versio --help=yes --high-contrast=yes --high-contras -display :0 plot ""; do
    run -- "$arg"
    expect "argument '$arg'" 2 "" "telvaro: unrecognized argument '$arg'; try 'telvaro --help'$nl"
done

# None: the window is wanted, and there is no display to open it on.
run --
expect "no arguments" 1 "" "telvaro: no display to open the window on (DISPLAY is not set)$nl"

# With a display at hand, an unknown argument still opens no window, and --help none.
run QT_QPA_PLATFORM=offscreen -- --bogus
expect "--bogus with a display" 2 "" "telvaro: unrecognized argument '--bogus'; try 'telvaro --help'$nl"
run QT_QPA_PLATFORM=offscreen -- --help
expect "--help with a display" 0 "$help" ""

# An answer that cannot be written is an error, as for the GNU tools.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --help >/dev/full 2>"$scratch/err"
status=$?
[ "$status" = 1 ] || fail "--help into a full disk: exit status $status, not 1"
same "--help into a full disk: standard error" "telvaro: write error$nl" "$scratch/err"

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
    for option in high-contrast no-high-contrast help version; do
        grep -qxF "\\fB\\-\\-${option//-/\\-}\\fR" <<<"$options" ||
            fail "help2man's OPTIONS section has no --$option: $options"
    done
fi

# The manual page lists the same options.
listed=$(sed -n '/^\.SH OPTIONS/,/^\.SH [^O]/p' "$manual" | grep '^\.B \\-\\-' | sort)
[ "$listed" = "$(printf '.B \\-\\-help\n.B \\-\\-high\\-contrast\n.B \\-\\-no\\-high\\-contrast\n.B \\-\\-version' | sort)" ] ||
    fail "the manual page's OPTIONS list '$listed', not --high-contrast, --no-high-contrast, --help and --version"

[ "$failures" = 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "every check holds"
