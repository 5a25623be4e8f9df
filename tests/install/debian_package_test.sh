#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks its name, its fields, its files, its
# changelog and the hardening of its programs; as root, also installs it into an empty dpkg root
# and removes it again.
# Usage: debian_package_test.sh <build folder> <version> hardened|plain
build=$1
version=$2
programs=$3
source "$(dirname "$0")/install_support.sh"

build_package "$build" "$version"

field() { dpkg-deb --field "$package" "$1"; }
[[ $(field Package) == vellora ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version-1" ]] || fail "Version is '$(field Version)'"
[[ $(field Architecture) == amd64 ]] || fail "Architecture is '$(field Architecture)'"
# The named ones, and the libraries that the binaries link, found by dpkg-shlibdeps.
depends=$(field Depends)
for needed in fonts-ipafont-gothic qt6-wayland qt6-qpa-plugins libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done
[[ ", $(field Recommends)," == *", bash-completion,"* ]] || fail "Recommends lacks bash-completion: $(field Recommends)"

mkdir "$scratch/contents"
dpkg-deb --extract "$package" "$scratch/contents"
check_file_list "$scratch/contents/usr" "the package"
# Owned by root, programs 0755, everything else 0644, folders 0755.
while read -r mode owner _ _ _ path _; do
    path=${path#./}
    case $mode in
    d*) wanted=drwxr-xr-x ;;
    # The service menus too: root owns them, so Dolphin needs no executable bit.
    *) [[ $path == usr/bin/* ]] && wanted=-rwxr-xr-x || wanted=-rw-r--r-- ;;
    esac
    [[ $mode == "$wanted" ]] || fail "$path has the mode $mode"
    [[ $owner == root/root ]] || fail "$path belongs to $owner"
done < <(dpkg-deb --contents "$package")
# Stripped, and from an optimised build with the distribution's hardening: position-independent,
# relocations read-only and bound at start (full RELRO), the stack protector and fortified
# functions called.
for program in vellora vellora-cli; do
    binary=$scratch/contents/usr/bin/$program
    [[ $(file -b "$binary") == *", stripped"* ]] || fail "$program is not stripped"
    [[ $programs == hardened ]] || continue
    dynamic=$(readelf --dynamic "$binary")
    [[ $dynamic == *"Flags: NOW PIE"* ]] || fail "$program is not a PIE bound now: $(grep -i flags <<<"$dynamic")"
    readelf --program-headers "$binary" | grep -q GNU_RELRO || fail "$program has no RELRO segment"
    imports=$(readelf --dyn-syms --wide "$binary")
    [[ $imports == *" __stack_chk_fail@"* ]] || fail "$program does not use the stack protector"
    grep -q ' UND __[a-z_]*_chk@' <<<"$imports" || fail "$program calls no fortified function"
done

# The changelog Debian reads: this version, released on the day the software centre's description
# gives.
changelog=$scratch/contents/usr/share/doc/vellora/changelog.Debian.gz
[[ $(zcat "$changelog" | dpkg-parsechangelog -l - -S Version) == "$version-1" ]] ||
    fail "the changelog's last entry is not $version-1"
metainfo=$scratch/contents/usr/share/metainfo/io.github.vellora.Vellora.metainfo.xml
released=$(sed -n 's/.*<release version="[^"]*" date="\([^"]*\)".*/\1/p' "$metainfo")
[[ $(date -u -d "$(zcat "$changelog" | dpkg-parsechangelog -l - -S Date)" +%F) == "$released" ]] ||
    fail "the changelog's last entry is not dated $released, the metainfo's release"
homepage=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$metainfo")
[[ $(field Homepage) == "$homepage" ]] || fail "Homepage is '$(field Homepage)', the metainfo's '$homepage'"

# Into an empty dpkg root: what dpkg itself does with the package, without its dependencies
# (nothing there provides them) and so without the desktop's triggers.
if ((EUID == 0)); then
    root=$scratch/root
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    : >"$root/var/lib/dpkg/status"
    dpkg --root="$root" --log=/dev/null --force-depends --install "$package" >"$scratch/dpkg.log" 2>&1 ||
        fail "dpkg could not install the package: $(cat "$scratch/dpkg.log")"
    check_file_list "$root/usr" "the dpkg root"
    answer=$("$root/usr/bin/vellora-cli" --version) || fail "the installed vellora-cli --version failed"
    [[ $answer == "vellora-cli $version" ]] || fail "the installed vellora-cli --version said '$answer'"
    dpkg --root="$root" --log=/dev/null --force-depends --purge vellora >"$scratch/dpkg.log" 2>&1 ||
        fail "dpkg could not remove the package: $(cat "$scratch/dpkg.log")"
    left=$(cd "$root" && find usr -mindepth 1 2>/dev/null || true)
    [[ -z $left ]] || fail "removing the package left: $left"
else
    echo "not root: the dpkg root install is not tried"
fi

finish
