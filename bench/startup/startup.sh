#!/usr/bin/env bash
# Start-up time to the first frame and peak resident memory of telvaro, next to a bare Qt
# window of the same size, measured alternately in one private Xvfb.
# Usage: bench/startup/startup.sh [build dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-10}
display=:$(( 500 + $$ % 400 ))
Xvfb "$display" -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

probe() { "$build/bench/first_frame" "$@"; }
# A point of the plot area's background (inside its border, off the grid) and the same
# point of the bare window, which is filled with that colour.
app=(Telvaro 85 237 efefde "$build/src/app/telvaro")
floor=(telvaro-floor 85 237 efefde "$build/bench/bare_window")

: >/tmp/telvaro-startup.$$
for i in $(seq "$runs"); do
  echo "app $(probe "${app[@]}")" >>/tmp/telvaro-startup.$$
  echo "floor $(probe "${floor[@]}")" >>/tmp/telvaro-startup.$$
done
python3 - /tmp/telvaro-startup.$$ <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
def med(kind, col): return statistics.median(float(r[col]) for r in rows if r[0] == kind)
a_ms, f_ms = med("app", 1), med("floor", 1)
a_kb, f_kb = med("app", 2), med("floor", 2)
print(f"first frame   telvaro {a_ms:7.1f} ms   bare window {f_ms:7.1f} ms   ratio {a_ms / f_ms:.2f}")
print(f"peak RSS      telvaro {a_kb / 1024:7.1f} MiB  bare window {f_kb / 1024:7.1f} MiB  difference {(a_kb - f_kb) / 1024:+.1f} MiB")
PY
rm -f /tmp/telvaro-startup.$$
