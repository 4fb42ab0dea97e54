#!/usr/bin/env bash
# Every figure of the README's Benchmarks section from one run: the benchmarks with their
# repetitions interleaved at random, each set beside its floor, then the start-up figures.
# Usage: bench/figures.sh [build dir] [repetitions] [starts]
set -euo pipefail
build=${1:-build/release}
repetitions=${2:-10}
starts=${3:-60}
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp)
trap 'rm -f "$out"' EXIT

"$build/bench/telvaro_bench" --benchmark_repetitions="$repetitions" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_out="$out" --benchmark_out_format=json >/dev/null
python3 - "$out" <<'PY'
import json, sys
medians = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        if b.get("error_occurred"):
            sys.exit(f"figures.sh: {b['run_name']}: {b.get('error_message')}")
        scale = {"ns": 1e-3, "us": 1, "ms": 1e3}[b["time_unit"]]
        medians[b["run_name"]] = b["real_time"] * scale  # microseconds
def us(name):
    return f"{medians[name]:.0f} us"
# (benchmark, what it is set beside, the most its ratio may be)
rows = [
    ("BM_CurveFloor", None, None),
    ("BM_PlotCore", "BM_CurveFloor", 1.5),
    ("BM_PlotCommand/ratio%:100", "BM_CurveFloor", 3),
    ("BM_PlotCommand/ratio%:150", "BM_PlotCommand/ratio%:100", None),
    ("BM_PlotAreaReplot", None, None),
    ("BM_CrosshairMove", "BM_PlotAreaReplot", 1 / 5),
    ("BM_CrosshairMoveHandler", "BM_CrosshairMove", None),
    ("BM_CrosshairMoveAlongCurve", "BM_CrosshairMove", None),
    ("BM_CrosshairKeyMove/heard:0", "BM_CrosshairMove", 1),
    ("BM_CrosshairKeyMove/heard:0", "BM_CrosshairMoveAlongCurve", 1),
    ("BM_CrosshairKeyMove/heard:1", "BM_CrosshairMove", None),
    ("BM_CrosshairKeyMove/heard:1", "BM_CrosshairMoveAlongCurve", None),
    ("BM_CopyThousandTimes/iterations:1000", "BM_PlotCommand/ratio%:100", None),
    ("BM_ValuesFloor", None, None),
    ("BM_ValuesOpen", "BM_ValuesFloor", None),
    ("BM_ValuesRefresh", "BM_ValuesOpen", None),
    ("BM_PlotCommandLook/hc:1", "BM_PlotCommandLook/hc:0", 1.2),
    ("BM_CrosshairMoveLook/hc:1", "BM_CrosshairMoveLook/hc:0", 1.2),
]
missing = sorted({n for row in rows for n in row[:2] if n} - medians.keys())
if missing:
    sys.exit(f"figures.sh: no median for {', '.join(missing)}")
print("| benchmark | median | ratio | target |")
print("|---|---|---|---|")
for name, floor, target in rows:
    if floor is None:
        print(f"| `{name}` | {us(name)} | | |")
        continue
    ratio = medians[name] / medians[floor]
    shown = f"1/{1 / ratio:.1f}" if ratio < 0.5 else f"{ratio:.2f}"
    goal = "" if target is None else (f"1/{1 / target:.0f}" if target < 1 else f"{target:g}")
    verdict = "" if target is None else (" (met)" if ratio <= target else " (missed)")
    print(f"| `{name}` | {us(name)} | {shown} of `{floor}` | {goal}{verdict} |")
# The values table is for a person waiting on it: its opening has a time of its own to keep.
opening = medians["BM_ValuesOpen"] / 1000
print(f"\nThe values table opens with its 677 rows in {opening:.1f} ms (target 100 ms: "
      f"{'met' if opening < 100 else 'missed'}).")
PY
echo
"$here/startup/startup.sh" "$build" "$starts" none openbox xfwm4 mutter kwin_x11 fluxbox
