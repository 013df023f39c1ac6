#!/usr/bin/env bash
# Sets up, builds and starts Tessorel; arguments are passed on (only the debugplugin and bundleplugin
# keywords have an effect: files named on the command line are not opened).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --build build --target Tessorel TessorelTransfer
exec build/frame/Tessorel "$@"
