#!/usr/bin/env bash
# Builds the Debian package as Debian does, from a copy of the source tree with
# dpkg-buildpackage, and checks it:
#   build         source and binary packages, as one builder (the others need it first)
#   reproducible  a second build of the same tree on a builder that differs in build path,
#                 umask, time zone, locale, host name and parallelism gives the same .debs,
#                 byte for byte; where they differ, says which member or file
#   contents      the control fields, exactly the files a Debian system expects, in the
#                 forms it expects them, and a program hardened as Debian hardens its own
#   lintian       no error and no warning from lintian --pedantic on the .changes, source
#                 and binaries alike
#   starts        unpacked into a fresh root, the program from there opens its window, of
#                 the class its desktop entry names, and ends with status 0 on Alt+E
#   recommends    apt install of the .deb on a system with nothing installed brings in
#                 qt6-wayland (a dpkg database of its own, whatever this machine has)
#   wayland       on a Wayland session (a headless sway of our own, an X server beside it
#                 as Xwayland would be) the unpacked program runs on Qt's Wayland platform
#   autopkgtest   autopkgtest passes: as root with its null virtualisation inside a throwaway
#                 copy of this system (an overlay in a mount namespace of its own), so that
#                 installing the package leaves the machine as it was; as anyone else with
#                 its unshare virtualisation in a minimal Debian root made for it
# The packages and the build log go to BUILD_DIR/debian-package/a (the second build's to
# .../b/elsewhere/deeper); dpkg-buildpackage writes them into the parent folder of the
# copy of the tree, from where they are moved.
# Usage: check_package.sh CHECK BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail

[ $# -eq 4 ] || { echo "usage: $0 CHECK BUILD_DIR SOURCE_DIR VERSION" >&2; exit 2; }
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
out=$build/debian-package
deb=$out/a/telvaro_${version}_${arch}.deb
changes=$out/a/telvaro_${version}_${arch}.changes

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

# Copies the source tree as a clean clone has it.
copy_tree() {
    bash "$source/tests/copy_tree.sh" "$source" "$1"
}

# Builds in a folder of its own with an environment of its own, nothing inherited but
# PATH: BUILD_FOLDER UMASK TZ LOCALE HOSTNAME JOBS DPKG_BUILDPACKAGE_ARGS...
build_as() {
    local folder=$1 mask=$2 tz=$3 locale=$4 host=$5 jobs=$6
    shift 6
    rm -rf "$folder"
    local tree=$folder/$(basename "$folder")-tree/telvaro
    copy_tree "$tree"
    mkdir -p "$folder/home"
    # A host name of its own needs a UTS namespace: as root that is all, otherwise a user
    # namespace in which we are root gives one.
    local uts=(unshare --uts)
    [ "$(id -u)" -eq 0 ] || uts=(unshare --user --map-root-user --uts)
    (
        cd "$tree"
        umask "$mask"
        env -i PATH="$PATH" HOME="$folder/home" TZ="$tz" LANG="$locale" LC_ALL="$locale" \
            ${LOCPATH:+LOCPATH="$LOCPATH"} \
            DEB_BUILD_OPTIONS="parallel=$jobs" \
            "${uts[@]}" sh -c 'hostname "$1" && shift && exec "$@"' sh "$host" \
            dpkg-buildpackage -us -uc "$@"
    ) >"$folder/build.log" 2>&1 ||
        fail "dpkg-buildpackage failed in $tree; the end of $folder/build.log:
$(tail -n 40 "$folder/build.log")"
    # The packages are written beside the tree; move them where the checks find them. The
    # tree with its build is kept only when the build failed.
    mv "$(dirname "$tree")"/telvaro[_-]* "$folder/"
    rm -rf "$(dirname "$tree")"
}

need_package() {
    [ -f "$deb" ] || fail "no package $deb: the package_build test makes it"
    # A package older than the sources it should hold tests yesterday's build.
    local newer
    newer=$(cd "$source" && find src packaging debian docs/using.md CMakeLists.txt -newer "$deb" -type f | head -n3)
    [ -z "$newer" ] || fail "$deb is older than $newer: run the package_build test again"
}

unpack() {
    root=$scratch/root
    dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x cannot unpack $deb"
    bin=$root/usr/bin/telvaro
}

# Says where two .debs differ: the ar members' headers, then in each member that differs,
# for the tar members, the listing (names, modes, owners, sizes, times) and each file whose
# content differs.
explain_difference() {
    local a=$1 b=$2 name
    name=$(basename "$a")
    echo "$name differs between the two builds:"
    local headers
    headers=$(diff <(ar tvO "$a" 2>/dev/null || ar tv "$a") <(ar tvO "$b" 2>/dev/null || ar tv "$b") || true)
    [ -z "$headers" ] || echo "  the ar member headers (mode, owner, size, time, name) differ:
$headers"
    local member
    for member in $(ar t "$a"); do
        mkdir -p "$scratch/x/a" "$scratch/x/b"
        (cd "$scratch/x/a" && ar x "$a" "$member")
        (cd "$scratch/x/b" && ar x "$b" "$member") 2>/dev/null ||
            { echo "  member $member is only in the first"; continue; }
        cmp -s "$scratch/x/a/$member" "$scratch/x/b/$member" && continue
        echo "  member $member differs"
        case "$member" in
          *.tar*)
            local listing
            listing=$(diff <(tar -tvf "$scratch/x/a/$member" --full-time) \
                           <(tar -tvf "$scratch/x/b/$member" --full-time) || true)
            [ -z "$listing" ] || echo "    its listing differs:
$listing"
            mkdir -p "$scratch/x/a/${member}.d" "$scratch/x/b/${member}.d"
            tar -xf "$scratch/x/a/$member" -C "$scratch/x/a/${member}.d"
            tar -xf "$scratch/x/b/$member" -C "$scratch/x/b/${member}.d"
            diff -rq "$scratch/x/a/${member}.d" "$scratch/x/b/${member}.d" |
                sed -e "s|$scratch/x/[ab]/${member}.d/||g" -e 's/^/    /' || true
            ;;
        esac
    done
}

check_build() {
    # The first builder: as Debian's tools set things up by default.
    build_as "$out/a" 022 UTC0 C.UTF-8 builder-a "$(nproc)"
    echo "built: $(cd "$out/a" && ls ./*.deb ./*.changes ./*.dsc | tr '\n' ' ')"
}

check_reproducible() {
    need_package
    # A longer path of another name, a umask that lets the group write, a time zone 13:45
    # ahead, a German locale, another host name, and one job at a time.
    # The locale is made here, so that it is there whichever locales the system has.
    mkdir -p "$scratch/locales"
    localedef -i de_DE -f UTF-8 "$scratch/locales/de_DE.UTF-8" ||
        fail "localedef cannot make de_DE.UTF-8 (it needs the locales package)"
    LOCPATH=$scratch/locales build_as "$out/b/elsewhere/deeper" 002 XST-13:45 de_DE.UTF-8 builder-b 1 -b
    local a b differ=0 count=0
    for a in "$out/a"/*.deb; do
        b=$out/b/elsewhere/deeper/$(basename "$a")
        [ -f "$b" ] || fail "the second build made no $(basename "$a")"
        count=$((count + 1))
        if ! cmp -s "$a" "$b"; then
            explain_difference "$a" "$b"
            differ=1
        fi
    done
    [ "$count" -gt 0 ] || fail "the first build made no .deb"
    [ "$differ" -eq 0 ] || fail "the two builds gave different packages (above)"
    echo "reproducible: $count packages byte for byte the same: $(cd "$out/a" && ls ./*.deb | tr '\n' ' ')"
}

check_contents() {
    need_package
    unpack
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
    # The Qt and xcb libraries come from dpkg-shlibdeps; the font is named by hand, since
    # no library link shows that the captions are measured in it, and so is the sound
    # server's client library, loaded on the first tone.
    local depends
    depends=$(field Depends)
    for dep in fonts-liberation2 libpulse0 libqt6core6 libqt6gui6 libqt6widgets6 libxcb1 libc6; do
        grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
    done
    # Qt's Wayland platform is a plugin, loaded at run time, so nothing links it in.
    [ "$(field Recommends)" = qt6-wayland ] ||
        fail "Recommends is '$(field Recommends)', not qt6-wayland"

    # Exactly these files, nothing missing and nothing more.
    local expected actual
    expected=$(sort <<'EOF'
./usr/bin/telvaro
./usr/share/applications/org.telvaro.Telvaro.desktop
./usr/share/doc/telvaro/changelog.gz
./usr/share/doc/telvaro/copyright
./usr/share/doc/telvaro/using.md.gz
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
    cmp -s "$root/usr/share/doc/telvaro/copyright" "$source/debian/copyright" ||
        fail "the copyright file differs from debian/copyright"
    for size in 32 64 128 256; do
        local icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/telvaro.png
        [ "$(hex "$icon" 0 8)" = 89504e470d0a1a0a ] || fail "the $size px icon is not a PNG file"
        [ "$(hex "$icon" 16 8)" = "$(printf '%08x%08x' "$size" "$size")" ] ||
            fail "the icon in ${size}x${size} is not $size x $size"
    done

    # gzip -9n: no file name and no time stamp in the header, and maximum compression
    # (flags byte 0, MTIME 0, XFL 2); and the text inside is the source's.
    local gz plain
    for gz in usr/share/doc/telvaro/changelog.gz:debian/changelog \
              usr/share/doc/telvaro/using.md.gz:docs/using.md \
              usr/share/man/man1/telvaro.1.gz:packaging/telvaro.1; do
        plain=${gz#*:}
        gz=$root/${gz%%:*}
        [ "$(hex "$gz" 0 9)" = 1f8b08000000000002 ] ||
            fail "${gz#"$root"/} is not compressed with gzip -9n (header $(hex "$gz" 0 9))"
        gzip -dc "$gz" | cmp -s - "$source/$plain" || fail "${gz#"$root"/} is not $plain"
    done
    # One version throughout: the package's, the changelog's latest entry, the metainfo's
    # latest release, the project's.
    gzip -dc "$root/usr/share/doc/telvaro/changelog.gz" >"$scratch/changelog"
    local logged
    logged=$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)
    [ "$logged" = "$version" ] || fail "the changelog's latest entry is $logged, not $version"
    grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/org.telvaro.Telvaro.metainfo.xml" ||
        fail "the metainfo has no release $version"
    man --warnings -l "$root/usr/share/man/man1/telvaro.1.gz" 2>"$scratch/man.err" >/dev/null ||
        fail "man cannot format the manual page"
    [ ! -s "$scratch/man.err" ] || fail "man warns about the manual page: $(cat "$scratch/man.err")"
    # Its SEE ALSO sends the reader to the user guide: a file the package installs.
    local see_also named_doc
    see_also=$(gzip -dc "$root/usr/share/man/man1/telvaro.1.gz" | sed -n '/^\.SH SEE ALSO/,/^\.SH /p')
    named_doc=$(grep -oE '/usr/share/doc/[^ ,]+' <<<"$see_also" || true)
    [ -n "$named_doc" ] || fail "the manual page's SEE ALSO names no document in /usr/share/doc"
    for f in $named_doc; do
        [ -f "$root$f" ] || fail "the manual page's SEE ALSO names $f, which the package does not install"
    done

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
    # So the flags are also checked where they are given: on every source compiled, as
    # the build log shows the compiler's command lines.
    local compiles missing
    compiles=$(grep -E '^cd [^ ]+ && /usr/bin/c\+\+ .* -c [^ ]+$' "$out/a/build.log" || true)
    [ -n "$compiles" ] || fail "no compiler command lines in $out/a/build.log"
    for flag in -fstack-protector-strong -D_FORTIFY_SOURCE=2 -Werror=format-security -ffile-prefix-map=; do
        missing=$(grep -vF -- "$flag" <<<"$compiles" | grep -oE ' -c [^ ]+$' || true)
        [ -z "$missing" ] || fail "$(wc -l <<<"$missing") sources compiled without $flag, such as
$(head -n3 <<<"$missing")"
    done
    echo "package contents: $deb ($(wc -l <<<"$compiles") sources compiled hardened)"
}

check_lintian() {
    need_package
    # Errors and warnings fail; the infos and the pedantic tags are shown. Its note on
    # stderr about being run as root says nothing of the package.
    local report status=0
    report=$(lintian --pedantic --display-info --fail-on error,warning "$changes" 2>"$scratch/lintian.err") ||
        status=$?
    echo "$report"
    [ "$status" -eq 0 ] || fail "lintian ends with status $status for $changes: $(cat "$scratch/lintian.err")"
    ! grep -qE '^[EW]: ' <<<"$report" || fail "lintian has errors or warnings for $changes"
    # The .changes holds the source package and the binaries, and lintian read them all.
    local f
    for f in "telvaro_${version}.dsc" "telvaro_${version}_${arch}.deb"; do
        grep -qE " $f\$" "$changes" || fail "$changes does not list $f"
    done
    echo "lintian --pedantic: no errors, no warnings for $(basename "$changes")"
}

# An X server of our own, from a number derived from our process id, so that tests
# running side by side never meet; sets DISPLAY.
start_xvfb() {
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
}

# Waits up to 10 s for a process to end; says whether it did.
ended() {
    for _ in $(seq 100); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    ! kill -0 "$1" 2>/dev/null
}

check_starts() {
    need_package
    unpack
    start_xvfb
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
    ended "$app" || fail "Alt+E did not end the unpacked program"
    local status=0
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || fail "the unpacked program ended with status $status: $(cat "$scratch/telvaro.log")"
    echo "started from the package: window $window, ended with status 0"
}

check_recommends() {
    need_package
    # A system that has nothing installed yet, in a dpkg database of the check's own, so
    # that what this machine has installed (the package itself, say, or qt6-wayland) does
    # not change the verdict; apt as Debian sets it up, recommends installed with what
    # recommends them, from this machine's package lists.
    : >"$scratch/status"
    mkdir -p "$scratch/apt-state"
    compgen -G '/var/lib/apt/lists/*_Packages*' >/dev/null ||
        fail "apt has no package lists (apt-get update makes them)"
    local plan
    plan=$(apt-get install --simulate -o Dir::State::status="$scratch/status" \
        -o Dir::State::extended_states="$scratch/apt-state/extended_states" \
        -o APT::Install-Recommends=true "$deb" 2>&1) || fail "apt-get cannot install $deb:
$plan"
    grep -qE '^Inst telvaro ' <<<"$plan" || fail "apt would not install telvaro:
$plan"
    grep -qE '^Inst qt6-wayland ' <<<"$plan" || fail "apt install of $deb does not bring in qt6-wayland:
$plan"
    echo "apt install $deb on a system with nothing installed: $(grep -E '^Inst (telvaro|qt6-wayland) ' <<<"$plan" | tr '\n' ' ')"
}

check_wayland() {
    need_package
    unpack
    # What the package recommends is what this check runs with.
    dpkg-query -W -f '${Status}' qt6-wayland 2>/dev/null | grep -q 'install ok installed' ||
        fail "qt6-wayland, which the package recommends, is not installed (scripts/deps.sh test installs it)"
    # An X server stands beside the compositor, as Xwayland does on a desktop, so that the
    # program could fall back to X11 here and the test sees that it does not.
    start_xvfb
    local runtime=$scratch/runtime
    mkdir -m 0700 "$runtime"
    # sway will not run as root: as root it and whatever talks to it run in a user
    # namespace of their own.
    local as=()
    [ "$(id -u)" -ne 0 ] || as=(unshare --user)
    cat >"$scratch/sway.config" <<'EOF'
output * resolution 1024x768 position 0 0 scale 1
xwayland disable
for_window [title="^Telvaro$"] floating enable
EOF
    env -u WAYLAND_DISPLAY -u SWAYSOCK XDG_RUNTIME_DIR="$runtime" WLR_BACKENDS=headless \
        WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 WLR_HEADLESS_OUTPUTS=1 \
        "${as[@]}" sway --config "$scratch/sway.config" >/dev/null 2>"$scratch/sway.log" &
    pids+=($!)
    local sock="" wl=""
    for _ in $(seq 100); do
        sock=$(find "$runtime" -maxdepth 1 -name 'sway-ipc.*.sock' | head -n1)
        wl=$(find "$runtime" -maxdepth 1 -name 'wayland-*' ! -name '*.lock' -printf '%f\n' | head -n1)
        [ -n "$sock" ] && [ -n "$wl" ] && break
        kill -0 "${pids[-1]}" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$sock" ] && [ -n "$wl" ] || fail "sway did not start: $(cat "$scratch/sway.log")"
    # sway's own swaymsg, never this function again (with no unshare in front, a bare
    # "swaymsg" here would call itself for ever).
    sway_ipc() { XDG_RUNTIME_DIR="$runtime" "${as[@]}" "$(command -v swaymsg)" -s "$sock" "$@"; }

    # As a Wayland desktop session starts it: no platform asked for.
    env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$wl" \
        XDG_SESSION_TYPE=wayland "${as[@]}" "$bin" >"$scratch/telvaro.log" 2>&1 &
    local app=$!
    pids+=("$app")
    # The window as sway has it: a Wayland client's window has an xdg_shell surface.
    local shell=""
    for _ in $(seq 150); do
        shell=$(sway_ipc -r -t get_tree 2>/dev/null |
            jq -r '.. | objects | select(.name? == "Telvaro" and (.type? == "con" or .type? == "floating_con")) | .shell' |
            head -n1 || true)
        [ -n "$shell" ] && break
        kill -0 "$app" 2>/dev/null || break
        sleep 0.1
    done
    [ -n "$shell" ] || fail "no window Telvaro on sway: $(cat "$scratch/telvaro.log")
$(xdotool search --name '^Telvaro$' >/dev/null 2>&1 && echo "it went to the X server instead")"
    [ "$shell" = xdg_shell ] || fail "the window's shell on sway is '$shell', not xdg_shell"
    ! xdotool search --name '^Telvaro$' >/dev/null 2>&1 || fail "a window Telvaro is on the X server too"
    # sway's close, as its keys or a title bar would give it, ends the program well.
    sway_ipc '[title="^Telvaro$"] kill' >/dev/null || fail "swaymsg could not close the window"
    ended "$app" || fail "closing the window on sway did not end the program"
    local status=0
    wait "$app" || status=$?
    [ "$status" -eq 0 ] || fail "the program on sway ended with status $status: $(cat "$scratch/telvaro.log")"
    echo "on a Wayland session the unpacked program ran on Qt's Wayland platform (xdg_shell), and ended with status 0"
}

check_autopkgtest() {
    need_package
    [ "$(id -u)" -eq 0 ] || { autopkgtest_unshare; return; }
    # The tree as a clean clone has it, and the package, inside the throwaway system.
    local work=$scratch/layers
    mkdir -p "$work"
    copy_tree "$scratch/telvaro"
    cp "$deb" "$scratch/"
    unshare --mount --propagation private --fork bash -euo pipefail -c '
        work=$1 scratch=$2 deb=$3
        mount -t tmpfs tmpfs "$work"
        mkdir "$work/upper" "$work/work" "$work/root"
        mount -t overlay overlay -o "lowerdir=/,upperdir=$work/upper,workdir=$work/work" "$work/root"
        root=$work/root
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mount --rbind /sys "$root/sys"
        mount -t tmpfs tmpfs "$root/tmp"
        mount -t tmpfs tmpfs "$root/run"
        # No source on the network: what the tests depend on is on this system already,
        # and nothing here may need the network.
        rm -f "$root/etc/apt/sources.list" "$root"/etc/apt/sources.list.d/*
        mkdir -p "$root/tmp/test"
        cp -a "$scratch/telvaro" "$root/tmp/test/telvaro"
        cp "$scratch/$deb" "$root/tmp/test/"
        exec chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 \
            autopkgtest --no-built-binaries "/tmp/test/$deb" /tmp/test/telvaro -- null
    ' bash "$work" "$scratch" "$(basename "$deb")" >"$scratch/autopkgtest.log" 2>&1 ||
        fail "autopkgtest failed:
$(cat "$scratch/autopkgtest.log")"
    cat "$scratch/autopkgtest.log"
    echo "autopkgtest (null, in a throwaway root): passed"
}

# Not as root: autopkgtest's unshare virtualisation, in a minimal Debian root that mmdebstrap
# makes from this machine's apt sources, unpacked and entered in a user namespace where we
# are root and our subordinate ids are the others. What the tests depend on comes from the
# Debian mirror there.
# Runs a command with nothing but standard input, output and error open. apt hands dpkg's
# hooks a descriptor of its own to write to, through /bin/sh, and Debian's sh (dash) cannot
# name one above 9: where the caller (ctest, a terminal, a CI runner) left others open, the
# first free one was 12 and mmdebstrap failed with "Bad fd number".
with_standard_fds_only() {
    (
        for fd in /proc/self/fd/*; do
            fd=${fd##*/}
            [ "$fd" -gt 2 ] && eval "exec $fd>&-" 2>/dev/null
        done
        exec "$@"
    )
}

autopkgtest_unshare() {
    local user
    user=$(id -un)
    grep -q "^$user:" /etc/subuid && grep -q "^$user:" /etc/subgid || {
        echo "SKIP: autopkgtest without root needs subordinate ids for $user (sudo usermod --add-subuids 100000-165535 --add-subgids 100000-165535 $user)"
        exit 77
    }
    command -v newuidmap >/dev/null || fail "newuidmap is missing (uidmap; scripts/deps.sh test installs it)"
    local sources=() f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -s "$f" ] && grep -qvE '^\s*(#|$)' "$f" && sources+=("$f")
    done
    [ ${#sources[@]} -gt 0 ] || fail "this machine has no apt sources to make a root from"
    local suite
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    # Its package lists are kept, so that autopkgtest can install what the tests depend on.
    with_standard_fds_only mmdebstrap --mode=unshare --variant=apt --skip=cleanup/apt/lists "$suite" "$scratch/root.tar" "${sources[@]}" \
        >"$scratch/mmdebstrap.log" 2>&1 || fail "mmdebstrap could not make a root:
$(tail -n 30 "$scratch/mmdebstrap.log")"
    copy_tree "$scratch/telvaro"
    with_standard_fds_only autopkgtest --no-built-binaries "$deb" "$scratch/telvaro" -- unshare --tarball "$scratch/root.tar" \
        --unpack-dir "$scratch/unpacked" >"$scratch/autopkgtest.log" 2>&1 ||
        fail "autopkgtest failed:
$(cat "$scratch/autopkgtest.log")"
    cat "$scratch/autopkgtest.log"
    grep -qE '^window +PASS' "$scratch/autopkgtest.log" || fail "autopkgtest ran no window test"
    echo "autopkgtest (unshare, in a root of its own): passed"
}

case "$check" in
  build) check_build ;;
  reproducible) check_reproducible ;;
  contents) check_contents ;;
  lintian) check_lintian ;;
  starts) check_starts ;;
  recommends) check_recommends ;;
  wayland) check_wayland ;;
  autopkgtest) check_autopkgtest ;;
  *) fail "no check called $check" ;;
esac
