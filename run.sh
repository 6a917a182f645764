#!/usr/bin/env bash
# Builds the game (release) and runs it with the given options. With no display and no
# options it plays a short headless demo and says where its output is.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
zb_install_deps
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
game=build/release/app/dragonbook

if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  out="$PWD/build/demo"
  rm -rf "$out"
  mkdir -p "$out"
  echo "No display: running a 10-second headless demo (start-up, the fade, the main menu)."
  "$game" --headless --seconds 10 --data-dir "$out/data" --screenshots "$out/screenshots" \
    --screenshot-every 2 --record-audio "$out/audio.wav" 2>"$out/log.txt"
  echo "Done. Screenshots: $out/screenshots/  Sound: $out/audio.wav  Log: $out/log.txt"
  echo "Preferences: $out/data/prefs.json"
  exit 0
fi
exec "$game" "$@"
