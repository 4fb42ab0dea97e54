#!/usr/bin/env bash
# Checks the Debian package that `cmake --build --preset release --target package` writes:
#   contents  the control fields, exactly the files a Debian system expects, in the forms
#             it expects them, and a program hardened as Debian hardens its own
#   lintian   no error and no warning from lintian
#   starts    unpacked into a fresh root, the program from there opens its window, of
#             the class its desktop entry names, and ends with status 0 on Alt+E
# Usage: check_package.sh contents|lintian|starts BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: $0 contents|lintian|starts BUILD_DIR SOURCE_DIR VERSION" >&2; exit 2; }
check=$1
build=$2
source=$3
version=$4

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# The bytes of a file from an offset, as one string of hex digits.
hex() { od -An -v -tx1 -j "$2" -N "$3" "$1" | tr -d ' \n'; }

arch=$(dpkg --print-architecture)
deb=$build/telvaro_${version}_${arch}.deb
[ -f "$deb" ] || fail "no package $deb: build it with --target package"
# A package older than the program it should hold tests yesterday's build.
[ "$deb" -nt "$build/src/app/telvaro" ] ||
    fail "$deb is older than the program it packages: build it again with --target package"

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap cleanup EXIT
root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x cannot unpack $deb"
bin=$root/usr/bin/telvaro

check_contents() {
    field() { dpkg-deb -f "$deb" "$1"; }
    [ "$(field Package)" = telvaro ] || fail "the package is called '$(field Package)'"
    [ "$(field Version)" = "$version" ] || fail "the package version is '$(field Version)'"
    [ "$(field Architecture)" = "$arch" ] || fail "the architecture is '$(field Architecture)'"
    [ -n "$(field Maintainer)" ] || fail "the package names no maintainer"
    # The project has no web address: no Homepage, and none in the copyright file or the
    # metainfo.
    [ -z "$(field Homepage)" ] || fail "the package names a homepage: $(field Homepage)"
    local named
    for f in usr/share/doc/telvaro/copyright usr/share/metainfo/org.telvaro.Telvaro.metainfo.xml; do
        named=$(grep -vE '^Format: ' "$root/$f" | grep -oE '(https?|ftp)://[^ <"]*' || true)
        [ -z "$named" ] || fail "$f names a web address: $named"
    done
    # The Qt libraries come from dpkg-shlibdeps; the font is named by hand, since no
    # library link shows that the captions are measured in it.
    local depends
    depends=$(field Depends)
    for dep in fonts-liberation2 libqt6core6 libqt6gui6 libqt6widgets6 libc6; do
        grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
    done

    # Exactly these files, nothing missing and nothing more.
    local expected actual
    expected=$(sort <<'EOF'
./usr/bin/telvaro
./usr/share/applications/org.telvaro.Telvaro.desktop
./usr/share/doc/telvaro/changelog.gz
./usr/share/doc/telvaro/copyright
./usr/share/icons/hicolor/128x128/apps/telvaro.png
./usr/share/icons/hicolor/256x256/apps/telvaro.png
./usr/share/icons/hicolor/32x32/apps/telvaro.png
./usr/share/icons/hicolor/64x64/apps/telvaro.png
./usr/share/man/man1/telvaro.1.gz
./usr/share/metainfo/org.telvaro.Telvaro.metainfo.xml
EOF
)
    actual=$(cd "$root" && find . -type f -o -type l | sort)
    [ "$actual" = "$expected" ] ||
        fail "the package's files differ from the expected ones:
$(diff <(echo "$expected") <(echo "$actual") || true)"
    # Owned by root, the usual modes.
    local bad
    bad=$(dpkg-deb -c "$deb" | awk '$2 != "root/root" ||
        ($1 ~ /^d/ && $1 != "drwxr-xr-x") ||
        ($1 ~ /^-/ && $NF == "./usr/bin/telvaro" && $1 != "-rwxr-xr-x") ||
        ($1 ~ /^-/ && $NF != "./usr/bin/telvaro" && $1 != "-rw-r--r--")')
    [ -z "$bad" ] || fail "entries with the wrong owner or mode:
$bad"

    [ "$(hex "$bin" 0 4)" = 7f454c46 ] || fail "usr/bin/telvaro is not an ELF program"
    for f in usr/share/applications/org.telvaro.Telvaro.desktop \
             usr/share/metainfo/org.telvaro.Telvaro.metainfo.xml; do
        cmp -s "$root/$f" "$source/src/desktop/$(basename "$f")" ||
            fail "$f differs from src/desktop/$(basename "$f")"
    done
    cmp -s "$root/usr/share/doc/telvaro/copyright" "$source/packaging/copyright" ||
        fail "the copyright file differs from packaging/copyright"
    for size in 32 64 128 256; do
        local icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/telvaro.png
        [ "$(hex "$icon" 0 8)" = 89504e470d0a1a0a ] || fail "the $size px icon is not a PNG file"
        [ "$(hex "$icon" 16 8)" = "$(printf '%08x%08x' "$size" "$size")" ] ||
            fail "the icon in ${size}x${size} is not $size x $size"
    done

    # gzip -9n: no file name and no time stamp in the header, and maximum compression
    # (flags byte 0, MTIME 0, XFL 2); and the text inside is the source's.
    local gz plain
    for gz in usr/share/doc/telvaro/changelog.gz:packaging/changelog \
              usr/share/man/man1/telvaro.1.gz:packaging/telvaro.1; do
        plain=${gz#*:}
        gz=$root/${gz%%:*}
        [ "$(hex "$gz" 0 9)" = 1f8b08000000000002 ] ||
            fail "${gz#"$root"/} is not compressed with gzip -9n (header $(hex "$gz" 0 9))"
        gzip -dc "$gz" | cmp -s - "$source/$plain" || fail "${gz#"$root"/} is not $plain"
    done
    # One version throughout: the package's, the changelog's latest entry, the metainfo's
    # latest release.
    gzip -dc "$root/usr/share/doc/telvaro/changelog.gz" >"$scratch/changelog"
    local logged
    logged=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
    [ "$logged" = "$version" ] || fail "the changelog's latest entry is $logged, not $version"
    grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.telvaro.Telvaro.metainfo.xml" ||
        fail "the metainfo has no release $version"
    man --warnings -l "$root/usr/share/man/man1/telvaro.1.gz" 2>"$scratch/man.err" >/dev/null ||
        fail "man cannot format the manual page"
    [ ! -s "$scratch/man.err" ] || fail "man warns about the manual page: $(cat "$scratch/man.err")"

    # Hardened as Debian hardens its programs: position-independent, full RELRO (the
    # RELRO segment, with immediate binding so it can be made read-only at start), and
    # the stack protector, judged from the program as shipped, stripped.
    local dynamic segments symbols
    dynamic=$(readelf -dW "$bin")
    segments=$(readelf -lW "$bin")
    symbols=$(readelf --dyn-syms -W "$bin")
    grep -q 'Elf file type is DYN' <<<"$segments" || fail "the program is not position-independent"
    grep -qE '\(FLAGS_1\).*\bPIE\b' <<<"$dynamic" || fail "the program is not marked PIE"
    grep -qE '^ *GNU_RELRO ' <<<"$segments" || fail "the program has no RELRO segment"
    grep -qE '\(FLAGS\).*\bBIND_NOW\b' <<<"$dynamic" || fail "the program lacks BIND_NOW"
    grep -qE '\(FLAGS_1\).*\bNOW\b' <<<"$dynamic" || fail "the program lacks the NOW flag"
    grep -qE ' UND __stack_chk_fail@' <<<"$symbols" || fail "the program has no stack protector"
    # _FORTIFY_SOURCE shows in a program only where it calls a libc function with a size
    # known when compiling; ours does none of that today, so no __*_chk symbol has to be
    # there. What it would change in any case is the printf family: at level 2 every
    # call goes to its __*_chk variant, so a plain one means the flag was missing.
    local plain_printf
    plain_printf=$(grep -oE ' UND (|f|s|sn|d|v|vf|vs|vsn|vd)printf@' <<<"$symbols" || true)
    [ -z "$plain_printf" ] || fail "unfortified calls in the program:$plain_printf"
    # So the flags are also checked where they are given: on every source compiled.
    local commands missing
    commands=$build/compile_commands.json
    [ -f "$commands" ] || fail "no $commands to read the compiler's flags from"
    grep -q '"command":' "$commands" || fail "no compile commands in $commands"
    for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Werror=format-security; do
        missing=$(grep '"command":' "$commands" | grep -vF -- "$flag" | grep -oE ' -c [^"]+' || true)
        [ -z "$missing" ] || fail "$(wc -l <<<"$missing") sources compiled without $flag, such as
$(head -n3 <<<"$missing")"
    done
    echo "package contents: $deb"
}

check_lintian() {
    # Errors and warnings fail; the infos are shown. Its note on stderr about being run
    # as root says nothing of the package.
    local report status=0
    report=$(lintian --display-info --fail-on error,warning "$deb" 2>"$scratch/lintian.err") ||
        status=$?
    echo "$report"
    [ "$status" -eq 0 ] || fail "lintian ends with status $status for $deb: $(cat "$scratch/lintian.err")"
    ! grep -qE '^[EW]: ' <<<"$report" || fail "lintian has errors or warnings for $deb"
    echo "lintian: no errors, no warnings"
}

check_starts() {
    # A display of our own, from a number derived from our process id, so that tests
    # running side by side never meet.
    local n display="" attempt
    for attempt in $(seq 0 49); do
        n=$((100 + ($$ * 7 + attempt * 13) % 800))
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 &
        pids+=($!)
        for _ in $(seq 100); do
            [ -S "/tmp/.X11-unix/X$n" ] && { display=:$n; break; }
            kill -0 "${pids[-1]}" 2>/dev/null || break
            sleep 0.1
        done
        [ -n "$display" ] && break
    done
    [ -n "$display" ] || fail "no Xvfb could be started"
    export DISPLAY=$display
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY

    "$bin" >"$scratch/telvaro.log" 2>&1 &
    local app=$!
    pids+=("$app")
    local window=""
    for _ in $(seq 150); do
        window=$(xdotool search --onlyvisible --name '^Telvaro$' 2>/dev/null | head -n1 || true)
        [ -n "$window" ] && break
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window Telvaro from the unpacked program: $(cat "$scratch/telvaro.log")"
    # On X11 a desktop finds the launcher of a window by its class, which is the
    # program's name, not the desktop entry's: the entry has to name it.
    local class wanted
    class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p')
    wanted=$(sed -n 's/^StartupWMClass=//p' "$root/usr/share/applications/org.telvaro.Telvaro.desktop")
    [ -n "$class" ] || fail "the window has no WM_CLASS"
    [ "$class" = "$wanted" ] ||
        fail "the window's class is '$class', the desktop entry's StartupWMClass '$wanted'"
    xdotool key --clearmodifiers alt+e
    local status=0
    for _ in $(seq 100); do
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$app" 2>/dev/null && fail "Alt+E did not end the unpacked program"
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || fail "the unpacked program ended with status $status: $(cat "$scratch/telvaro.log")"
    echo "started from the package: window $window, ended with status 0"
}

case "$check" in
  contents) check_contents ;;
  lintian) check_lintian ;;
  starts) check_starts ;;
  *) fail "no check called $check" ;;
esac
