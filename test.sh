#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the debug build (warnings
# are errors) with all tests, then the sanitizer build with all but the
# end-to-end tests, then the Debian package, built twice with dpkg-buildpackage from
# copies of the tree, with its own tests. Each of the three has a build folder of its own
# (build/debug, build/asan, build/package), so each keeps its own log of what it ran,
# Testing/Temporary/LastTest.log there.
# Exits with CTest's status: non-zero when any of the three runs failed.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
jobs=$(nproc)
status=0
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs" || status=$?
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" || status=$?
cmake --preset package >/dev/null
ctest --preset package -j "$jobs" || status=$?
exit $status
