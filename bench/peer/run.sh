#!/usr/bin/env bash
# The side-by-side bench of the game and LOVE 11.4 on the PeerMenu scene under Xvfb (see
# compare.py; options are passed on). Installs the other engine and the virtual display for the
# comparison only; the game never ships or runs either.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/deps.sh
zb_install_deps love xvfb mesa-utils
[ -f build/release/build.ninja ] || cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
exec python3 bench/peer/compare.py "$@"
