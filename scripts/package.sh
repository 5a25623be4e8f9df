#!/usr/bin/env bash
# Builds the Debian package: installs what is missing, builds the default preset and leaves
# build/package/vellora_<version>-1_amd64.deb. Install it with: sudo apt install ./build/package/vellora_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
rm -f build/package/vellora_*.deb
cpack -G DEB --config build/default/CPackConfig.cmake -B build/package
ls build/package/vellora_*.deb
