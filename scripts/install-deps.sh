#!/usr/bin/env bash
# Installs every Debian package that building, testing, benchmarking and running Quillmoor needs.
# Idempotent: does nothing when all packages are already present.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  # build speed: the compiler cache and the fast linker, used when present (cmake/BuildSpeed.cmake)
  ccache lld
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-multimedia-dev qt6-websockets-dev qt6-5compat-dev qt6-pdf-dev qt6-qpa-plugins
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qtquick-shapes qml6-module-qt5compat-graphicaleffects qml6-module-qtmultimedia
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  # the shaders are baked at build time (qt6_add_shaders runs qsb)
  qt6-shadertools-dev qt6-shader-baker
  libgl-dev libvulkan-dev libxkbcommon-dev fonts-dejavu-core
  # symbols (Material Icons) and file-type icons (Adwaita)
  fonts-material-design-icons-iconfont adwaita-icon-theme
  # glyphs DejaVu lacks, for texts the program shows: emoji (the language menu's globe and flags),
  # and the scripts of the language menu's own names (Devanagari, Bengali, Gujarati, Gurmukhi,
  # Tamil, Telugu, Thai, Hangul, simplified Chinese); none of them takes over the default sans-serif
  fonts-noto-color-emoji fonts-lohit-deva fonts-lohit-beng-bengali fonts-lohit-gujr fonts-lohit-guru
  fonts-lohit-taml fonts-lohit-telu fonts-tlwg-loma fonts-nanum fonts-wqy-microhei
  # libraries
  zlib1g-dev libssl-dev libicu-dev
  # the desktop keyring (Secret Service) that keeps the account's session
  libsecret-1-dev
  # the X server's answers Qt does not give (whether a compositing manager runs)
  libxcb1-dev
  # the sound server's restarts, which Qt's player does not notice
  libpulse-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  # tests: GoogleTest, libplist as the property-list reference, trash-cli for Trash interoperability
  googletest libgtest-dev libgmock-dev libplist-dev libplist-utils trash-cli
  # the song test plays through a PulseAudio server of its own with a null sink (a sound device)
  pulseaudio
  # the media-controls tests call the player over a private bus with gdbus, as another program would
  libglib2.0-bin dbus-daemon
  # the keyring tests run a throwaway GNOME Keyring on a private bus (dbus-run-session); the HTTPS tests
  # make their certificates with the openssl tool
  gnome-keyring dbus openssl
  # benchmarks compare against these; bench/startup.sh runs both windows under Xvfb
  ncdu gdu imagemagick pcmanfm-qt xvfb xauth xdotool dbus-daemon
  # bench_duplicates times these duplicate finders on the same tree
  rmlint jdupes
  # bench_extract times these beside our extractor, and the archive tests compare with unzip
  unzip libarchive-tools
  # bench_search times plocate (and find) beside the palette's file-name search
  plocate
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
