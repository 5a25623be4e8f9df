#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the file managers' right-click menus: each
# file is valid for its reader, offers Encrypt, Decrypt and Shred in English and Japanese, and its
# Exec line, filled the way that file manager fills it, hands the window exactly the chosen files
# with the right option, whatever their names hold.
# Usage: file_manager_menus_test.sh <build folder>
build=$1
here=$(dirname "$0")
source "$here/install_support.sh"

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
service_menus=$prefix/share/kio/servicemenus
nemo_actions=$prefix/share/nemo/actions

# The window's own options, which the menus must use.
window_help=$("$prefix/bin/vellora" --help)
for option in --encrypt --decrypt --shred; do
    [[ $window_help == *"$option"* ]] || fail "the window's --help does not name $option"
done

# A stand-in for the window, first on PATH, that writes down its arguments, one NUL after each.
mkdir "$scratch/bin"
printf '#!/bin/bash\nprintf "%%s\\0" "$@" >"%s"\n' "$scratch/received" >"$scratch/bin/vellora"
chmod +x "$scratch/bin/vellora"

mkdir "$scratch/files"
names=(plain.txt 'with space.txt' "it's.txt" 'say "hi".txt' 'cost $HOME `id`.txt' 'back\slash.txt'
    'ファイル 1.txt' '-dash.txt' 'report.VLX' 'old.vlx' 'secret.age')
files=()
for name in "${names[@]}"; do
    touch "$scratch/files/$name"
    files+=("$scratch/files/$name")
done

# Runs one menu entry on the files and compares what the stand-in received with the option and
# the files' absolute paths.
expect_run() { # what, option, launcher arguments...
    local what=$1 option=$2
    shift 2
    rm -f "$scratch/received"
    (cd "$scratch/files" && PATH="$scratch/bin:$PATH" "$here/file_manager_launch.py" "$@" "${names[@]}") ||
        { fail "$what: the launch failed"; return; }
    local received=()
    [[ -f $scratch/received ]] && mapfile -d '' received <"$scratch/received"
    local expected=("$option" "${files[@]}")
    [[ ${#received[@]} -eq ${#expected[@]} ]] ||
        { fail "$what: ${#received[@]} arguments instead of ${#expected[@]}: ${received[*]}"; return; }
    local i
    for i in "${!expected[@]}"; do
        [[ ${received[i]} == "${expected[i]}" ]] || fail "$what: argument $i is '${received[i]}', not '${expected[i]}'"
    done
}

# A key's value in a group of a desktop-style file.
value() { # file, group, key
    awk -v group="[$2]" -v key="$3" '
        /^\[/ { inside = ($0 == group) }
        inside && index($0, key "=") == 1 { print substr($0, length(key) + 2); exit }' "$1"
}

# Dolphin, KDE 5 and 6. desktop-file-validate knows only applications: of what it says, only its
# refusals of a service menu's own keys and of KDE's "all/all" are expected.
declare -A dolphin_actions=([vellora-files.desktop]="encrypt shred" [vellora-encrypted-files.desktop]="decrypt")
for menu in "${!dolphin_actions[@]}"; do
    file=$service_menus/$menu
    [[ -f $file ]] || { fail "no $menu"; continue; }
    # Dolphin ignores a service menu that neither root owns nor is executable.
    [[ -x $file ]] || fail "$menu is not executable"
    report=$(desktop-file-validate "$file" 2>&1) || true
    unexpected=$(grep -v -e 'key "MimeType" is present in group "Desktop Entry", but the type is "Service"' \
        -e 'key "Actions" is present in group "Desktop Entry", but the type is "Service"' \
        -e 'contains value "all/all" which is an invalid MIME type' <<<"$report" || true)
    [[ -z $unexpected ]] || fail "desktop-file-validate on $menu: $unexpected"
    [[ $(value "$file" "Desktop Entry" Type) == Service ]] || fail "$menu is not Type=Service"
    [[ ,$(value "$file" "Desktop Entry" X-KDE-ServiceTypes), == *,KonqPopupMenu/Plugin,* ]] ||
        fail "$menu is not a KonqPopupMenu/Plugin"
    read -ra actions <<<"${dolphin_actions[$menu]}"
    [[ $(value "$file" "Desktop Entry" Actions) == "$(printf '%s;' "${actions[@]}")" ]] ||
        fail "$menu offers '$(value "$file" "Desktop Entry" Actions)', not ${actions[*]}"
    for action in "${actions[@]}"; do
        group="Desktop Action $action"
        [[ $(value "$file" "$group" Name) == *Vellora* ]] || fail "$menu: $action has no English name with Vellora"
        [[ $(value "$file" "$group" 'Name[ja]') == *Vellora* ]] || fail "$menu: $action has no Japanese name"
        expect_run "Dolphin's $action" "--$action" dolphin "$file" "$action"
    done
done
mime_types=$(value "$service_menus/vellora-encrypted-files.desktop" "Desktop Entry" MimeType)
for type in application/x-vellora-encrypted application/x-age-encrypted; do
    [[ ";$mime_types" == *";$type;"* ]] || fail "Dolphin's Decrypt is not offered on $type"
done
[[ ";$(value "$service_menus/vellora-files.desktop" "Desktop Entry" MimeType)" == *";all/all;"* ]] ||
    fail "Dolphin's Encrypt and Shred are not offered on every file and folder"

# Nemo: an action a file, with the keys Nemo requires (Name, Exec, Selection, and Extensions or
# Mimetypes); Quote=double is what keeps names with spaces and quotes whole.
for action in encrypt decrypt shred; do
    file=$nemo_actions/vellora-$action.nemo_action
    [[ -f $file ]] || { fail "no vellora-$action.nemo_action"; continue; }
    for key in Name 'Name[ja]' Exec Selection Quote Dependencies; do
        [[ -n $(value "$file" "Nemo Action" "$key") ]] || fail "vellora-$action.nemo_action has no $key"
    done
    [[ -n $(value "$file" "Nemo Action" Extensions)$(value "$file" "Nemo Action" Mimetypes) ]] ||
        fail "vellora-$action.nemo_action has neither Extensions nor Mimetypes"
    [[ $(value "$file" "Nemo Action" Selection) == notnone ]] || fail "vellora-$action.nemo_action is not for a selection"
    [[ $(value "$file" "Nemo Action" Active) != false ]] || fail "vellora-$action.nemo_action is not active"
    expect_run "Nemo's $action" "--$action" nemo "$file"
done
decrypt=$nemo_actions/vellora-decrypt.nemo_action
# Nemo takes an extension for the end of the name, in any case: with its dot, so that "image" or
# "message" is not taken for an age file.
[[ $(value "$decrypt" "Nemo Action" Extensions) == ".vlx;.age;" ]] || fail "Nemo's Decrypt is not for .VLX and .age files"
for type in application/x-vellora-encrypted application/x-age-encrypted; do
    [[ ";$(value "$decrypt" "Nemo Action" Mimetypes)" == *";$type;"* ]] || fail "Nemo's Decrypt is not offered on $type"
done

finish
