#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks its name, its fields and its files;
# as root, also installs it into an empty dpkg root and removes it again.
# Usage: debian_package_test.sh <build folder> <version>
build=$1
version=$2
source "$(dirname "$0")/install_support.sh"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; finish; }
package=$scratch/out/vellora_${version}_amd64.deb
[[ -f $package ]] || { fail "cpack made no $(basename "$package")"; finish; }

field() { dpkg-deb --field "$package" "$1"; }
[[ $(field Package) == vellora ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)'"
[[ $(field Architecture) == amd64 ]] || fail "Architecture is '$(field Architecture)'"
# The named ones, and the libraries that the binaries link, found by dpkg-shlibdeps.
depends=$(field Depends)
for needed in fonts-ipafont-gothic qt6-wayland qt6-qpa-plugins libqt6widgets6 libqt6gui6 libqt6core6 libc6 libstdc++6; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done

mkdir "$scratch/contents"
dpkg-deb --extract "$package" "$scratch/contents"
check_file_list "$scratch/contents/usr" "the package"
# Owned by root, programs 0755, everything else 0644, folders 0755.
while read -r mode owner _ _ _ path _; do
    path=${path#./}
    case $mode in
    d*) wanted=drwxr-xr-x ;;
    *) [[ $path == usr/bin/* ]] && wanted=-rwxr-xr-x || wanted=-rw-r--r-- ;;
    esac
    [[ $mode == "$wanted" ]] || fail "$path has the mode $mode"
    [[ $owner == root/root ]] || fail "$path belongs to $owner"
done < <(dpkg-deb --contents "$package")
for program in vellora vellora-cli; do
    [[ $(file -b "$scratch/contents/usr/bin/$program") == *", stripped"* ]] || fail "$program is not stripped"
done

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
