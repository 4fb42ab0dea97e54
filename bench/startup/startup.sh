#!/usr/bin/env bash
# Start-up time to the first frame and peak resident memory of telvaro, next to two floors
# of its size: a window with one label and one button in telvaro's style and fonts (the
# floor: it loads the font database, as every window with captions must), and a bare
# window with no text (a second reference). Measured alternately in one private Xvfb;
# medians of each.
# Usage: bench/startup/startup.sh [build dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-10}
work=$(mktemp -d)
xvfb=
trap '[ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
# Others may run X servers side by side: a display number derived from our process id,
# skipping those in use, and a server that is known to be ours and running.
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
export DISPLAY=:$n
# A runtime directory of their own, the same for all three, so that Qt does not warn
# about a missing one on every start.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# A point of the plot area's background (inside its border, off the grid) and the same
# point of the two floors, which are filled with that colour.
app=(Telvaro 85 237 efefde "$build/src/app/telvaro")
text=(telvaro-floor-text 85 237 efefde "$build/bench/text_window")
bare=(telvaro-floor 85 237 efefde "$build/bench/bare_window")

# One row per start: "<kind> <ms> <peak kB>". A start whose frame never came is reported
# and left out of the medians.
probe() {
    local kind=$1
    shift
    local out
    if out=$("$build/bench/first_frame" "$@"); then
        echo "$kind $out" >>"$work/rows"
    else
        echo "startup.sh: $kind: no first frame" >&2
    fi
}
: >"$work/rows"
for _ in $(seq "$runs"); do
    probe app "${app[@]}"
    probe text "${text[@]}"
    probe bare "${bare[@]}"
done
python3 - "$work/rows" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
def med(kind, col):
    return statistics.median(float(r[col]) for r in rows if r[0] == kind)
def n(kind):
    return sum(1 for r in rows if r[0] == kind)
a_ms, t_ms, b_ms = med("app", 1), med("text", 1), med("bare", 1)
a_kb, t_kb, b_kb = (med(k, 2) / 1024 for k in ("app", "text", "bare"))
print(f"starts        telvaro {n('app'):4d}       label+button {n('text'):4d}       bare window {n('bare'):4d}")
print(f"first frame   telvaro {a_ms:7.1f} ms   label+button {t_ms:7.1f} ms   bare window {b_ms:7.1f} ms")
def verdict(ok): return "met" if ok else "missed"
print(f"  telvaro is  {a_ms / t_ms:.2f} x the label-and-button floor (target 1.15 x: {verdict(a_ms / t_ms <= 1.15)}), {a_ms / b_ms:.2f} x the bare window")
print(f"peak RSS      telvaro {a_kb:7.1f} MiB  label+button {t_kb:7.1f} MiB  bare window {b_kb:7.1f} MiB")
print(f"  telvaro is  {a_kb - t_kb:+.1f} MiB on the label-and-button floor (target +6 MiB: {verdict(a_kb - t_kb <= 6)}), {a_kb - b_kb:+.1f} MiB on the bare window")
PY
