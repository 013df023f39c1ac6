#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing (as root or through sudo) and configures build/.
# The solvers link OpenBLAS's pthread flavour (several threads may call it at once; Debian's serial one is
# not safe for that); the reference BLAS and LAPACK stay installed for the benchmarks that compare with them,
# and scipy for the thin-plate fit benchmark's reference.
# Usage: scripts/setup.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build}"

packages=(libwxgtk3.2-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libgsl-dev zlib1g-dev libopenmesh-dev
          libsuitesparse-dev libmetis-dev libnewmat10-dev libfreetype-dev fonts-dejavu-core xvfb xauth
          ninja-build pkg-config cmake g++ libgtest-dev libbenchmark-dev libnanoflann-dev libopenvdb-dev libtbb-dev
          libboost-dev libopenblas0-pthread libopenblas-pthread-dev libblas3 liblapack3 python3-scipy)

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
    # A fresh machine runs its automatic updates at boot and holds the package manager's lock meanwhile:
    # apt-get then waits for the lock (and says so) instead of failing at once, for up to 30 minutes.
    apt_run() {
        local waited=0 log status
        log="$(mktemp)"
        while true; do
            status=0
            "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get "$@" 2>"$log" || status=$?
            if [ "$status" -eq 0 ] || ! grep -q "Could not get lock\|Unable to acquire\|Unable to lock" "$log" ||
                [ "$waited" -ge 1800 ]; then
                cat "$log" >&2
                rm -f "$log"
                return "$status"
            fi
            if [ "$waited" -eq 0 ]; then
                echo "Waiting for the package manager's lock: another process (perhaps the automatic updates at"
                echo "boot) holds it. Trying again every 10 seconds for up to 30 minutes..."
            fi
            sleep 10
            waited=$((waited + 10))
        done
    }
    apt_run update -qq
    apt_run install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$build_dir/build.ninja" ]; then
    # A compiler cache, where the machine has one, serves every checkout of the sources on it.
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
