#!/usr/bin/env bash
# Installs the Debian packages that are missing, then configures and builds each preset named
# on the command line (default: "default"): everything, or only the targets named with
# --target NAME before the presets.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    g++ cmake ninja-build pkg-config git clang-format python3 gettext
    clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev libsodium-dev age zlib1g-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-ipafont-gothic
    xvfb xauth xdotool xclip x11-utils imagemagick qt6-translations-l10n
    qt6-wayland weston wl-clipboard
    desktop-file-utils appstream shared-mime-info xdg-utils libfile-mimeinfo-perl dpkg-dev file groff-base
    lintian python3-gi
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then
        sudo_cmd=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

targets=()
while [[ ${1:-} == --target ]]; do
    targets+=(--target "$2")
    shift 2
done
presets=("$@")
if ((${#presets[@]} == 0)); then
    presets=(default)
fi
for preset in "${presets[@]}"; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" "${targets[@]}"
done
