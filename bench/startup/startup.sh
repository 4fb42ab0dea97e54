#!/usr/bin/env bash
# Start-up time to the first frame and peak resident memory of telvaro, next to windows
# of its size: one with a label and a button in telvaro's style and fonts (the floor: it
# loads the font database, as every window with captions must), a bare window with no
# text, and telvaro's 35 controls as plain Qt widgets (what the controls cost by
# themselves). Measured alternately in one private Xvfb per window manager, each with a
# session bus and a home of its own; medians of each, and how far telvaro's ratio to the
# floor could move by chance (a bootstrap over the rounds).
# Usage: bench/startup/startup.sh [build dir] [runs] [window manager ...]
#   window managers: none (the default), openbox, xfwm4, mutter, kwin_x11, fluxbox
set -euo pipefail
build=${1:-build/release}
runs=${2:-10}
shift $(( $# < 2 ? $# : 2 ))
wms=("$@")
[ ${#wms[@]} -gt 0 ] || wms=(none)
work=$(mktemp -d)
pids=()
# Ends what a session started, the last started first: a window manager whose X server
# has gone before it may never end by itself.
stop() {
    local i p
    for (( i = ${#pids[@]} - 1; i >= 0; i-- )); do
        p=${pids[i]}
        kill "$p" 2>/dev/null || continue
        for _ in $(seq 40); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$p" 2>/dev/null || true
        wait "$p" 2>/dev/null || true
    done
    pids=()
}
trap 'stop; rm -rf "$work"' EXIT
# A runtime directory of their own, the same for all four, so that Qt does not warn
# about a missing one on every start.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# Xvfb on a display of our own: others may run X servers side by side, so a number derived
# from our process id, skipping those in use, and a server that is known to be ours.
start_x() {
    local xvfb=
    for attempt in $(seq 0 49); do
        n=$(( 500 + ($$ * 7 + attempt * 13) % 400 ))
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 &
        xvfb=$!
        for _ in $(seq 100); do
            [ -e "/tmp/.X11-unix/X$n" ] || ! kill -0 "$xvfb" 2>/dev/null && break
            sleep 0.1
        done
        kill -0 "$xvfb" 2>/dev/null && [ -e "/tmp/.X11-unix/X$n" ] && break
        kill "$xvfb" 2>/dev/null || true
        xvfb=
    done
    [ -n "$xvfb" ] || { echo "startup.sh: could not start Xvfb" >&2; exit 1; }
    pids+=("$xvfb")
    export DISPLAY=:$n
}

# The window manager as a desktop starts it, on the session's bus, with a home of its own;
# at work once it has named itself on the root window.
start_wm() {
    local wm=$1 home=$work/home-$1
    mkdir -p "$home"
    local bus
    bus=$(mktemp -p "$work")
    dbus-daemon --session --nofork --print-address=1 >"$bus" 2>/dev/null &
    pids+=("$!")
    for _ in $(seq 100); do [ -s "$bus" ] && break; sleep 0.05; done
    export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$bus")
    [ "$wm" = none ] && return 0
    local cmd
    case $wm in
        openbox) cmd=(openbox --sm-disable) ;;
        xfwm4) cmd=(xfwm4 --replace) ;;
        mutter) cmd=(mutter --x11 --replace --sm-disable) ;;
        kwin_x11) cmd=(env KWIN_COMPOSE=N QT_QPA_PLATFORM=xcb kwin_x11 --replace) ;;
        fluxbox) cmd=(fluxbox) ;;
        *) echo "startup.sh: unknown window manager $wm" >&2; exit 2 ;;
    esac
    HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache \
        XDG_DATA_HOME=$home/.local/share "${cmd[@]}" >/dev/null 2>&1 &
    pids+=("$!")
    for _ in $(seq 200); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.05
    done
    echo "startup.sh: $wm did not start" >&2
    exit 1
}

# A point of the plot area's background (inside its border, off the grid) and the same
# point of the references, which have that colour there.
app=(Telvaro 85 237 efefde "$build/src/app/telvaro")
text=(telvaro-floor-text 85 237 efefde "$build/bench/text_window")
bare=(telvaro-floor 85 237 efefde "$build/bench/bare_window")
controls=(telvaro-floor-controls 85 237 efefde "$build/bench/controls_window")

# One row per start: "<kind> <round> <ms> <peak kB>". A start whose frame never came is
# reported and left out of the medians.
probe() {
    local kind=$1
    shift
    local out
    if out=$("$build/bench/first_frame" "$@"); then
        echo "$kind $round $out" >>"$rows"
    else
        echo "startup.sh: $kind: no first frame" >&2
    fi
}

for wm in "${wms[@]}"; do
    rows=$work/rows-$wm
    : >"$rows"
    start_x
    start_wm "$wm"
    # One start of each before the measured ones: a window manager's first window costs
    # it more than the next ones (it loads its theme), whichever program it is.
    round=0
    probe warm "${text[@]}"
    : >"$rows"
    for round in $(seq "$runs"); do
        probe app "${app[@]}"
        probe text "${text[@]}"
        probe bare "${bare[@]}"
        probe controls "${controls[@]}"
    done
    stop
    python3 - "$rows" "$wm" <<'PY'
import random, statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
wm = sys.argv[2]
# kind -> round -> (ms, peak kB)
starts = {}
for kind, rnd, ms, kb in rows:
    starts.setdefault(kind, {})[int(rnd)] = (float(ms), float(kb))
def med(kind, col, rounds=None):
    got = starts[kind]
    return statistics.median(got[r][col] for r in (rounds or got) if r in got)
def n(kind):
    return len(starts.get(kind, {}))
a_ms, t_ms, b_ms, c_ms = (med(k, 0) for k in ("app", "text", "bare", "controls"))
a_kb, t_kb, b_kb = (med(k, 1) / 1024 for k in ("app", "text", "bare"))
# How far the ratio of the medians could move by chance: the rounds drawn again at random,
# 2000 times, each draw taking telvaro and the floor of the same rounds, so that a drift
# of the machine's load during the run moves both alike.
rounds = sorted(set(starts["app"]) & set(starts["text"]))
draw = random.Random(1)
ratios = sorted(
    med("app", 0, picked) / med("text", 0, picked)
    for picked in ([draw.choice(rounds) for _ in rounds] for _ in range(2000)))
low, high = ratios[49], ratios[1949]
def verdict(ok): return "met" if ok else "missed"
settled = "met" if high <= 1.15 else "missed" if low > 1.15 else "not settled by this run"
print(f"window manager: {wm}")
print(f"starts        telvaro {n('app'):4d}       label+button {n('text'):4d}       bare window {n('bare'):4d}       plain controls {n('controls'):4d}")
print(f"first frame   telvaro {a_ms:7.1f} ms   label+button {t_ms:7.1f} ms   bare window {b_ms:7.1f} ms   plain controls {c_ms:7.1f} ms")
print(f"  telvaro is  {a_ms / t_ms:.2f} x the label-and-button floor (95 % interval {low:.2f} to {high:.2f}; target 1.15 x: {settled})")
print(f"              {a_ms / b_ms:.2f} x the bare window, {a_ms / c_ms:.2f} x its controls as plain Qt widgets")
print(f"peak RSS      telvaro {a_kb:7.1f} MiB  label+button {t_kb:7.1f} MiB  bare window {b_kb:7.1f} MiB")
print(f"  telvaro is  {a_kb - t_kb:+.1f} MiB on the label-and-button floor (target +6 MiB: {verdict(a_kb - t_kb <= 6)}), {a_kb - b_kb:+.1f} MiB on the bare window")
PY
done
