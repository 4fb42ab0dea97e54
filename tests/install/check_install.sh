#!/usr/bin/env bash
# Installs a build tree into a fresh prefix and checks that the program, its desktop
# entry, its icons, its metainfo and its documents land where a desktop looks for them,
# in a form it accepts.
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

id=org.telvaro.Telvaro
desktop=$prefix/share/applications/$id.desktop
[ -f "$desktop" ] || fail "no desktop entry at share/applications/$id.desktop"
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
cmp -s "$desktop" "$source/src/desktop/$id.desktop" ||
    fail "the installed desktop entry differs from src/desktop/$id.desktop"

# The icon at its own 32 x 32 and enlarged for the bigger entries; that the big ones are
# the small one in blocks is tst_pictures' business, their place and size are ours.
for size in 32 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/telvaro.png
    [ -f "$icon" ] || fail "no icon at share/icons/hicolor/${size}x${size}/apps/telvaro.png"
    [ "$(hex "$icon" 0 8)" = 89504e470d0a1a0a ] || fail "the $size px icon is not a PNG file"
    [ "$(hex "$icon" 12 4)" = 49484452 ] ||
        fail "the $size px icon's PNG does not begin with its header chunk"
    # Width and height, big-endian, right after the chunk type.
    [ "$(hex "$icon" 16 8)" = "$(printf '%08x%08x' "$size" "$size")" ] ||
        fail "the icon in ${size}x${size} is not $size x $size (IHDR size bytes $(hex "$icon" 16 8))"
done

# The metainfo, under the same id and pointing at the desktop entry, as a software
# centre reads it; --no-net, as nothing here may need the network.
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo at share/metainfo/$id.metainfo.xml"
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) ||
    fail "appstreamcli validate rejects the metainfo: $report"
if grep -qE '^[EW]: ' <<<"$report"; then
    fail "appstreamcli validate complains: $report"
fi
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
# The project has no web address: the metainfo names none.
! grep -qE '(https?|ftp)://' "$metainfo" || fail "the metainfo names a web address: $(grep -oE '(https?|ftp)://[^<"]*' "$metainfo")"

for f in man/man1/telvaro.1.gz doc/telvaro/copyright doc/telvaro/changelog.gz doc/telvaro/using.md.gz; do
    [ -f "$prefix/share/$f" ] || fail "no share/$f"
done

echo "installed: bin/telvaro, share/applications/$id.desktop, share/metainfo/$id.metainfo.xml, four icons, the manual page, the user guide, copyright and changelog"
