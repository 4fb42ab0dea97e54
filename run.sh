#!/usr/bin/env bash
# Installs what is missing, builds the release configuration and opens the window.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release --target telvaro
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "telvaro: no display to open the window on (DISPLAY is not set)" >&2
  exit 1
fi
exec build/release/src/app/telvaro
