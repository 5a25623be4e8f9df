#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a desktop reads from it: the tree, the
# menu entry, the software centre's description, the icons, the manual pages, and that the
# desktop's own tools take the .VLX and age types and their default program from the installed
# files alone.
# Usage: install_tree_test.sh <build folder> <version>
build=$1
version=$2
source "$(dirname "$0")/install_support.sh"

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
check_file_list "$prefix" "the installed tree"

for program in vellora vellora-cli; do
    [[ -x $prefix/bin/$program ]] || fail "bin/$program is not executable"
done
for program in vellora vellora-cli; do
    answer=$("$prefix/bin/$program" --version) || fail "$program --version failed"
    [[ $answer == "$program $version" ]] || fail "$program --version said '$answer'"
done

app_id=io.github.vellora.Vellora
desktop_entry=$prefix/share/applications/$app_id.desktop
desktop-file-validate "$desktop_entry" || fail "desktop-file-validate refused the entry"
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
appstreamcli validate --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
    fail "appstreamcli refused the metainfo: $(cat "$scratch/appstream.log")"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo does not name the MIT licence"
# The screenshots lie under the homepage as the README's pictures lie in the repository.
homepage=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$metainfo")
[[ $homepage == https://*/ ]] || fail "the metainfo's homepage is '$homepage'"
screenshots=$(sed -n 's|.*<image>\(.*\)</image>.*|\1|p' "$metainfo")
[[ -n $screenshots ]] || fail "the metainfo shows no screenshot"
for image in $screenshots; do
    [[ $image == "$homepage"* && -f $(dirname "$0")/../../${image#"$homepage"} ]] ||
        fail "the screenshot $image is not a file of the repository under the homepage"
done

# Each PNG has the size of its folder; each theme folder holds both icons.
while read -r icon; do
    size=${icon#share/icons/hicolor/}
    size=${size%%/*}
    [[ $(file -b "$prefix/$icon") == "PNG image data, ${size/x/ x }, "* ]] ||
        fail "$icon is not a $size PNG: $(file -b "$prefix/$icon")"
done < <(grep '\.png$' "$(dirname "$0")/installed-files.txt")
for size in 16 24 32 48 64 128 256; do
    for icon in apps/$app_id mimetypes/application-x-vellora-encrypted; do
        [[ -f $prefix/share/icons/hicolor/${size}x$size/$icon.png ]] || fail "no ${size}-pixel $icon"
    done
done

for page in vellora vellora-cli; do
    manual=$prefix/share/man/man1/$page.1.gz
    warnings=$(zcat "$manual" | groff -man -ww -z 2>&1) || fail "groff cannot read $page(1)"
    [[ -z $warnings ]] || fail "$page(1) draws warnings: $warnings"
    zcat "$manual" | grep -q "^\.TH .* \"Vellora $version\"" || fail "$page(1) does not name version $version"
done

# The desktop's view: only the prefix's data, an empty home, no desktop environment of its own.
desktop_view=(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID
    HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_CONFIG_DIRS="$scratch/home/.config"
    XDG_DATA_HOME="$prefix/share" XDG_DATA_DIRS="$prefix/share")
"${desktop_view[@]}" update-mime-database "$prefix/share/mime"
"${desktop_view[@]}" update-desktop-database "$prefix/share/applications"
mkdir -p "$scratch/home" "$scratch/files"
ours=application/x-vellora-encrypted
for name in x.VLX x.vlx report.txt.VLX 'メモ 1.VLX' x.txt x.VLX.txt VLX; do
    printf 'some bytes' >"$scratch/files/$name"
    type=$("${desktop_view[@]}" xdg-mime query filetype "$scratch/files/$name")
    if [[ $name == *.[Vv][Ll][Xx] ]]; then
        [[ $type == "$ours" ]] || fail "$name has the type '$type'"
    else
        [[ $type != "$ours" ]] || fail "$name was taken for an encrypted file"
    fi
done
default=$("${desktop_view[@]}" xdg-mime query default "$ours")
[[ $default == "$app_id.desktop" ]] || fail "the default program for .VLX files is '$default'"

# age files by their name, or without one by their first line, binary or armored.
age=application/x-age-encrypted
printf 'age-encryption.org/v1\n-> scrypt c2FsdA 18\n' >"$scratch/files/binary"
printf -- '-----BEGIN AGE ENCRYPTED FILE-----\nYWdl\n-----END AGE ENCRYPTED FILE-----\n' >"$scratch/files/armored"
printf 'some bytes' >"$scratch/files/report.txt.age"
printf 'some bytes' >"$scratch/files/x.AGE"
printf 'age-encryption.org/v2\n' >"$scratch/files/other-version"
printf 'some bytes' >"$scratch/files/page"
for name in binary armored report.txt.age x.AGE other-version page; do
    type=$("${desktop_view[@]}" xdg-mime query filetype "$scratch/files/$name")
    if [[ $name == other-version || $name == page ]]; then
        [[ $type != "$age" ]] || fail "$name was taken for an age file"
    else
        [[ $type == "$age" ]] || fail "$name has the type '$type'"
    fi
done
default=$("${desktop_view[@]}" xdg-mime query default "$age")
[[ $default == "$app_id.desktop" ]] || fail "the default program for age files is '$default'"

comment=$("${desktop_view[@]}" mimetype --brief --describe "$scratch/files/x.VLX")
[[ $comment == 'Vellora encrypted file' ]] || fail "the type's English comment is '$comment'"
comment=$("${desktop_view[@]}" mimetype --brief --describe --language=ja "$scratch/files/x.VLX" 2>/dev/null)
[[ $comment == 'Vellora の暗号ファイル' ]] || fail "the type's Japanese comment is '$comment'"

finish
