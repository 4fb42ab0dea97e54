#!/usr/bin/env bash
# Installs a build tree into a fresh prefix and checks that the program, its desktop
# entry and its icon land where a desktop looks for them, in a form it accepts.
# Usage: check_install.sh BUILD_DIR SOURCE_DIR    (the cmake to use may be given in CMAKE)
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 BUILD_DIR SOURCE_DIR" >&2; exit 2; }
build=$1
source=$2
cmake=${CMAKE:-cmake}

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The bytes of a file from an offset, as one string of hex digits.
hex() { od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }

"$cmake" --install "$build" --prefix "$prefix" || fail "cmake --install $build failed"

bin=$prefix/bin/telvaro
[ -f "$bin" ] || fail "no program at bin/telvaro"
[ -x "$bin" ] || fail "bin/telvaro is not executable"
[ "$(hex "$bin" 0 4)" = 7f454c46 ] || fail "bin/telvaro is not an ELF program"

desktop=$prefix/share/applications/telvaro.desktop
[ -f "$desktop" ] || fail "no desktop entry at share/applications/telvaro.desktop"
# The validator's exit status covers errors only; its warnings count here too.
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate rejects it: $report"
if grep -qiE 'error|warning' <<<"$report"; then
    fail "desktop-file-validate complains: $report"
fi
for line in Type=Application Name=Telvaro Exec=telvaro Icon=telvaro; do
    grep -qx "$line" "$desktop" || fail "the desktop entry lacks the line $line"
done
grep -qE '^Categories=.+' "$desktop" || fail "the desktop entry has no categories"
grep -qE '^Comment=.+' "$desktop" || fail "the desktop entry has no comment"
cmp -s "$desktop" "$source/src/app/telvaro.desktop" ||
    fail "the installed desktop entry differs from src/app/telvaro.desktop"

icon=$prefix/share/icons/hicolor/32x32/apps/telvaro.png
[ -f "$icon" ] || fail "no icon at share/icons/hicolor/32x32/apps/telvaro.png"
[ "$(hex "$icon" 0 8)" = 89504e470d0a1a0a ] || fail "the icon is not a PNG file"
[ "$(hex "$icon" 12 4)" = 49484452 ] || fail "the icon's PNG does not begin with its header chunk"
# Width and height, big-endian, right after the chunk type.
[ "$(hex "$icon" 16 8)" = 0000002000000020 ] ||
    fail "the icon is not 32 x 32 (IHDR size bytes $(hex "$icon" 16 8))"

echo "installed: bin/telvaro, share/applications/telvaro.desktop, share/icons/hicolor/32x32/apps/telvaro.png"
