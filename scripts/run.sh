#!/usr/bin/env bash
# Sets up, builds and starts Tessorel; arguments are passed on (files to open).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cmake --build build --target Tessorel TessorelTransfer
exec build/frame/Tessorel "$@"
