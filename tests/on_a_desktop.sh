#!/usr/bin/env bash
# Runs a command (the debug suite by default) inside a stand-in for a developer's desktop
# session, and then says whether the tests left that session as it was. The session is
# what a contributor's workstation has: an X display of its own (Xvfb) with openbox on it,
# a session bus, a runtime directory, a home whose fontconfig prefers Noto Sans with
# subpixel antialiasing and full hinting, GNOME's desktop name, Qt's GTK platform theme
# with dark Adwaita, a German locale and a WAYLAND_DISPLAY that names no compositor.
#
# Usage: tests/on_a_desktop.sh [--noto fonts-noto-core.deb [--machine]] [--] [command...]
#   e.g. tests/on_a_desktop.sh --noto ~/fonts-noto-core_20201225-1_all.deb
#        tests/on_a_desktop.sh -- ctest --preset debug -R tst_e2e_openbox
# With --noto, the package's fonts go into that home's ~/.local/share/fonts, as a user's
# own fonts; with --machine as well, every program sees them as if the package were
# installed on the machine (a FONTCONFIG_FILE that adds them to /etc/fonts/fonts.conf and
# prefers them for "sans"). Nothing is installed. Status: the command's, or 1 when it
# passed but the session was touched: a window shown on its display, a client on its
# bus, a file in its runtime directory or home, or openbox gone.
set -euo pipefail
cd "$(dirname "$0")/.."

noto= machine=
if [ "${1:-}" = --noto ]; then
    noto=$2
    shift 2
    if [ "${1:-}" = --machine ]; then
        machine=yes
        shift
    fi
fi
[ "${1:-}" = -- ] && shift
[ $# -gt 0 ] || set -- ctest --preset debug -j 4

for tool in Xvfb openbox dbus-daemon dbus-monitor dbus-send xev xwininfo; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/deps.sh test)" >&2; exit 1; }
done

desk=$(mktemp -d /tmp/telvaro-desktop.XXXXXX)
pids=()
finish() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$desk"
}
trap finish EXIT

home=$desk/home
runtime=$desk/runtime
mkdir -p "$home/.config/fontconfig" "$home/.local/share/fonts" "$runtime"
chmod 700 "$runtime"
if [ -n "$noto" ]; then
    dpkg-deb -x "$noto" "$desk/noto"
    cp -r "$desk/noto/usr/share/fonts/truetype/noto" "$home/.local/share/fonts/"
fi
if [ -n "$machine" ]; then
    cat >"$desk/machine-fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include>/etc/fonts/fonts.conf</include>
  <dir>$desk/noto/usr/share/fonts</dir>
  <alias binding="strong"><family>sans-serif</family><prefer><family>Noto Sans</family></prefer></alias>
</fontconfig>
EOF
    export FONTCONFIG_FILE=$desk/machine-fonts.conf
fi
cat >"$home/.config/fontconfig/fonts.conf" <<'EOF'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="strong"><family>sans-serif</family><prefer><family>Noto Sans</family></prefer></alias>
  <alias binding="strong"><family>sans</family><prefer><family>Noto Sans</family></prefer></alias>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hinting" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="rgba" mode="assign"><const>rgb</const></edit>
    <edit name="lcdfilter" mode="assign"><const>lcddefault</const></edit>
  </match>
</fontconfig>
EOF

# The desktop's display, on a number no test would take (the tests count from 100).
n=
for candidate in $(seq 20 99); do
    if [ ! -e /tmp/.X$candidate-lock ] && [ ! -e /tmp/.X11-unix/X$candidate ]; then
        n=$candidate
        break
    fi
done
[ -n "$n" ] || { echo "no free display" >&2; exit 1; }
export DISPLAY=:$n
Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.1; done

export HOME=$home XDG_RUNTIME_DIR=$runtime
dbus-daemon --session --nofork --print-address=1 --address="unix:path=$runtime/bus" >"$desk/bus" &
pids+=($!)
for _ in $(seq 100); do [ -s "$desk/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$desk/bus")

# Openbox runs its startup command once it has made its own windows: from then on, any
# window made on the display is someone else's.
openbox --sm-disable --startup "touch $desk/openbox-started" >/dev/null 2>&1 &
openbox=$!
pids+=($openbox)
for _ in $(seq 100); do [ -e "$desk/openbox-started" ] && break; sleep 0.1; done
[ -e "$desk/openbox-started" ] || { echo "openbox did not start" >&2; exit 1; }

export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11 QT_QPA_PLATFORMTHEME=gtk3
export GTK_THEME=Adwaita:dark LANG=de_DE.UTF-8 WAYLAND_DISPLAY=wayland-9
unset LC_ALL LC_NUMERIC LANGUAGE

names() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.ListNames | grep -o '"[^"]*"' | grep -v '^":' | sort
}
# What comes to the desktop while the command runs: a window made on its display, a
# client on its bus (each one gets a name there, and the name's owner changes).
xev -root -event substructure -event property >"$desk/windows" 2>&1 &
pids+=($!)
dbus-monitor --session "type='signal',member='NameOwnerChanged'" \
    "type='signal',interface='org.telvaro.Desktop'" >"$desk/clients" 2>&1 &
pids+=($!)
# Each record is known to hold all that came before a moment once a change of our own,
# made at that moment, is in it: a property set on the root, a signal sent on the bus.
probes=0
x_caught_up() {
    local before
    before=$(grep -ac '(_TELVARO_PROBE), .*PropertyNewValue' "$desk/windows" || true)
    for _ in $(seq 100); do
        xprop -root -f _TELVARO_PROBE 8s -set _TELVARO_PROBE here
        [ "$(grep -ac '(_TELVARO_PROBE), .*PropertyNewValue' "$desk/windows" || true)" -gt "$before" ] &&
            break
        sleep 0.1 # xev may not listen yet: set it again
    done
    xprop -root -remove _TELVARO_PROBE
    [ "$(grep -ac '(_TELVARO_PROBE), .*PropertyNewValue' "$desk/windows" || true)" -gt "$before" ] ||
        { echo "xev does not see the display" >&2; exit 1; }
}
# The probe is a client of the bus too: its name goes into the names known not to be the
# command's (the bus never gives a name twice).
bus_caught_up() {
    local token=probe-$((probes += 1)) sender=
    for _ in $(seq 100); do
        dbus-send --session --type=signal /org/telvaro/Desktop org.telvaro.Desktop.Probe "string:$token"
        sender=$(grep -a -B1 "string \"$token\"" "$desk/clients" | grep -o 'sender=:[0-9.]*') && break
        sleep 0.1 # the monitor may not listen yet: send it again
    done
    [ -n "$sender" ] || { echo "dbus-monitor does not see the bus" >&2; exit 1; }
    echo "string \"${sender#sender=}\"" >>"$desk/known"
}
# Each mention of a client's name in the bus record, as it stands there.
client_names() { grep -ao 'string ":[0-9.]*"' "$desk/clients" || true; }
x_caught_up # both listen from here on
bus_caught_up
names >"$desk/names-before"
xwininfo -root -tree | grep -c '^ *0x' >"$desk/tree-before"
bus_caught_up # the names call came and went: it is not the command's
client_names >>"$desk/known"
touch "$desk/mark"
# xev and dbus-monitor keep their offsets, so the records go on after a run of zero bytes
# (hence grep -a).
: >"$desk/windows"
: >"$desk/clients"

status=0
"$@" || status=$?

x_caught_up
bus_caught_up
touched=()
grep -aq 'CreateNotify\|MapNotify' "$desk/windows" &&
    touched+=("windows were made on the desktop's display: $(grep -ac CreateNotify "$desk/windows" || true)")
came=$(client_names | grep -cvxFf "$desk/known" || true)
[ "$came" -eq 0 ] || touched+=("clients came to the desktop's bus: $came")
names >"$desk/names-after"
cmp -s "$desk/names-before" "$desk/names-after" ||
    touched+=("new names on the bus: $(comm -13 "$desk/names-before" "$desk/names-after" | tr '\n' ' ')")
[ "$(xwininfo -root -tree | grep -c '^ *0x')" = "$(cat "$desk/tree-before")" ] ||
    touched+=("the display's window tree changed")
kill -0 "$openbox" 2>/dev/null || touched+=("openbox is gone")
written=$(find "$runtime" "$home" -newer "$desk/mark" ! -path "$runtime/bus" | head -5)
[ -z "$written" ] || touched+=("written in the desktop's runtime directory or home: $written")

if [ ${#touched[@]} -gt 0 ]; then
    printf 'the desktop session was touched:\n' >&2
    printf '  %s\n' "${touched[@]}" >&2
    [ $status -ne 0 ] || status=1
else
    echo "the desktop session is as it was: no window, no bus client, nothing written, openbox running"
fi
exit $status
