#!/usr/bin/env bash
# Installs the Debian 12 packages named on the command line that are missing, as root or through sudo.
# Usage: scripts/install-packages.sh <package>...
set -euo pipefail

missing=()
for package in "$@"; do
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
