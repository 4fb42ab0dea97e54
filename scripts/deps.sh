#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# Only what is missing is installed; nothing at all happens when all is there.
# Usage: scripts/deps.sh build|test
set -euo pipefail

# libwayland-dev (with wayland-scanner) and libxkbcommon-dev build the tests' Wayland input
# driver, which every configuration builds with the tests; libpulse-dev gives the sound
# player the sound server's client headers (the library itself is loaded when it plays).
build_pkgs=(cmake ninja-build g++ pkgconf libxcb1-dev qt6-base-dev qt6-qpa-plugins libgl-dev libx11-dev libbenchmark-dev fonts-dejavu-core fonts-liberation2
            libwayland-dev libxkbcommon-dev
            libpulse-dev)
# The tests also run the program as desktops do: under the window managers of Openbox,
# GNOME (mutter), Xfce (xfwm4), KDE Plasma (kwin_x11 with its Breeze frames), fluxbox and
# GNOME Flashback (metacity, with its compositor), on two monitors (xrandr), with composed
# input read back through the selection, as a Debian package, through the accessibility
# bus that screen readers use, with a screen reader that speaks through espeak-ng, under
# dark desktop themes (GTK's and qt6ct's), and on Wayland (Qt's Wayland platform under a
# headless sway, screenshots by grim, the clipboard read and set with wl-clipboard's
# wl-paste and wl-copy); and help2man reads the command line's answers
# into a manual page. The Debian package is built with debhelper, its second build in a
# locale of its own (locales), its autopkgtest run (autopkgtest; xauth for xvfb-run) and
# the window found in sway's tree (jq); dpkg-buildpackage requires build-essential of every
# builder, whatever the package's Build-Depends say. The curve heard plays on a PulseAudio of
# the tests' own and on a PipeWire of their own (with WirePlumber and its PulseAudio
# service, as Debian's GNOME plays sound), recorded with parec. The copy on Wayland is read
# back with wl-paste and kept by a stand-in clipboard manager made of wl-paste --watch
# (wl-clipboard). The documents' checks (the keys of --help in the manual page and the user
# guide, the guides' links) are Python scripts. The high-contrast look is asked for by an
# XSETTINGS manager (xsettingsd) and by GNOME's setting on a schema the test compiles
# itself (glib-compile-schemas and gsettings, libglib2.0-bin). The fresh machine's test
# makes its Debian root with mmdebstrap, as does the autopkgtest run by an ordinary user,
# whose user namespace maps their subordinate ids with uidmap's tools.
test_pkgs=(xvfb xdotool desktop-file-utils openbox mutter xfwm4 kwin-x11 kwin-style-breeze
           fluxbox metacity x11-xserver-utils
           x11-utils xclip libx11-data lintian dpkg-dev appstream at-spi2-core python3-pyatspi
           dbus-daemon qt6-gtk-platformtheme qt6ct orca speech-dispatcher
           speech-dispatcher-espeak-ng espeak-ng help2man qt6-wayland sway grim wl-clipboard
           debhelper locales autopkgtest xauth jq pulseaudio pulseaudio-utils python3
           pipewire wireplumber pipewire-pulse xsettingsd libglib2.0-bin
           build-essential mmdebstrap uidmap)

case "${1:-build}" in
  build) wanted=("${build_pkgs[@]}") ;;
  test) wanted=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
  *) echo "usage: $0 build|test" >&2; exit 2 ;;
esac

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

# Root installs; anyone else through sudo, but only where sudo can say yes: without rights,
# or with a password and no terminal to type it on, sudo would only fail with its own words.
# Then one line says what is missing and how to install it.
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1 && { sudo -n true 2>/dev/null || { [ -t 0 ] && sudo -v; }; }; then
  as_root=(sudo)
else
  echo "$0: missing Debian packages, which only root can install: ${missing[*]}; install them with: sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing missing packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
