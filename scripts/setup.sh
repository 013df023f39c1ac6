#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing (as root or through sudo) and configures build/.
# The solvers link OpenBLAS's pthread flavour (several threads may call it at once; Debian's serial one is
# not safe for that); the reference BLAS and LAPACK stay installed for the benchmarks that compare with them,
# and scipy for the thin-plate fit benchmark's reference.
# Usage: scripts/setup.sh [build folder]
#        scripts/setup.sh --packages-only    installs the packages and configures nothing
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"

packages=(libwxgtk3.2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libgsl-dev zlib1g-dev libopenmesh-dev
          libsuitesparse-dev libmetis-dev libnewmat10-dev libfreetype-dev fonts-dejavu-core xvfb xauth
          ninja-build pkg-config cmake g++ libgtest-dev libbenchmark-dev libnanoflann-dev libopenvdb-dev libtbb-dev
          libboost-dev libopenblas0-pthread libopenblas-pthread-dev libblas3 liblapack3 python3-scipy)

scripts/install-packages.sh "${packages[@]}"
if [ "$build_dir" = "--packages-only" ]; then
    exit 0
fi

if [ ! -f "$build_dir/build.ninja" ]; then
    # A compiler cache, where the machine has one, serves every checkout of the sources on it.
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
