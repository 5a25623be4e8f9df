#!/usr/bin/env bash
# Renders the icons' PNG files from their drawings into hicolor/, where they are kept in the
# repository. Run it by hand after changing a drawing (needs rsvg-convert, package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"

render() { # drawing, drawing for 24 pixels, folder in the theme, icon name
    local size source
    for size in 16 24 32 48 64 128 256; do
        source=$1
        if ((size == 24)); then
            source=$2
        fi
        mkdir -p "hicolor/${size}x${size}/$3"
        rsvg-convert --width "$size" --height "$size" "$source" --output "hicolor/${size}x${size}/$3/$4.png"
    done
}

render app.svg app-24.svg apps io.github.vellora.Vellora
render encrypted-file.svg encrypted-file-24.svg mimetypes application-x-vellora-encrypted
