#!/usr/bin/env bash
# Builds the dev preset (debug, address and undefined-behaviour sanitizers) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source tools/deps.sh
zb_install_deps
zb_configure dev
zb_build dev
ctest --preset dev
