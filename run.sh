#!/usr/bin/env bash
# Builds the game (release) and runs it with the given options. With no display and no
# options it plays the autoplay as a headless demo and says what it did and where its output is.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
zb_install_deps
zb_configure release
zb_build release
game=build/release/app/dragonbook

if [ $# -eq 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  out="$PWD/build/demo"
  rm -rf "$out"
  mkdir -p "$out"
  echo "No display: a headless demo in which the autoplay plays the whole story as a five-year-old"
  echo "would, by taps and drags only: the main menu, the sixteen scenes from the map, the closing"
  echo "of the opening scene, and back to the main menu."
  "$game" --headless --autoplay --age 5 --seconds 3600 --until-scene MainMenu:2 --data-dir "$out/data" \
    --screenshots "$out/screenshots" --screenshot-every 5 --record-audio "$out/audio.wav" 2>"$out/log.txt"
  echo "What the child did (seconds of game time):"
  sed -n -e 's/^Autoplay ► /  /p' -e 's/^\(.* became active (visit .*\)$/  \1/p' "$out/log.txt"
  shots=$(find "$out/screenshots" -name '*.png' | wc -l)
  echo "Done. Screenshots: $out/screenshots/ ($shots pictures)  Sound: $out/audio.wav  Log: $out/log.txt"
  echo "Preferences: $out/data/prefs.json"
  exit 0
fi
exec "$game" "$@"
