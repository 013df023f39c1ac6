#!/usr/bin/env bash
# Sets up, builds and runs every test; GUI tests run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --build build
cd build
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$(nproc)" "$@"
