#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing (as root or through sudo) and configures build/.
# The solvers link OpenBLAS's pthread flavour (several threads may call it at once; Debian's serial one is
# not safe for that); the reference BLAS and LAPACK stay installed for the benchmarks that compare with them.
# Usage: scripts/setup.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"

packages=(libwxgtk3.2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libgsl-dev zlib1g-dev libopenmesh-dev
          libsuitesparse-dev libmetis-dev libnewmat10-dev libfreetype-dev fonts-dejavu-core xvfb xauth
          ninja-build pkg-config cmake g++ libgtest-dev libbenchmark-dev libnanoflann-dev libopenvdb-dev libtbb-dev
          libboost-dev libopenblas0-pthread libopenblas-pthread-dev libblas3 liblapack3)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$build_dir/build.ninja" ]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
