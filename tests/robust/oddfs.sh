#!/bin/bash
# Saves on file systems that keep no modes or owners, or refuse to change
# them: FAT (the kernel's vfat where it has one, else fusefat) and a bindfs
# view that denies chmod and chown. In each, the real store code
# (robust_sweeper) starts and closes three times over, first into an empty
# folder, then over the files it made; every close must say "saved", and
# the report must hold one more typed line each time; then a restore must
# give the initial copies (458, 81 and 12 bytes; where the file system cannot
# cut a file, NULs after them, which read as nothing). Needs root for the
# mounts: run as root, or through sudo -n.
#
#   oddfs.sh ROBUST_SWEEPER
set -u
sweeper=$1
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "SKIP: neither root nor sudo -n"; exit 77; }
    exec sudo -n "$0" "$@"
fi
[ -e /dev/fuse ] || { echo "FAIL: no /dev/fuse"; exit 1; }
for tool in mkfs.vfat fusefat bindfs iconv; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d /dev/shm/zufra-oddfs-XXXXXX)
cleanup() {
    for m in "$work"/mnt "$work"/view; do
        mountpoint -q "$m" && { fusermount -u "$m" 2>/dev/null || umount -l "$m"; }
    done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 0700 "$work/state"
failures=0

# Three starts and closes in $1; each close types one line into the report.
closes() { # folder label
    local folder=$1 label=$2 answer lines
    for round in 1 2 3; do
        answer=$(XDG_STATE_HOME="$work/state" "$sweeper" "$folder" close 2>&1)
        lines=$(iconv -f cp1251 -t utf-8 "$folder/othcet.txt" 2>/dev/null | grep -c '^заметка')
        if [ "$answer" != saved ] || [ "$lines" != "$round" ]; then
            echo "FAIL: $label, close $round: '$answer', $lines typed lines in the report"
            failures=$((failures + 1))
        else
            echo "$label, close $round: saved"
        fi
    done
    answer=$(XDG_STATE_HOME="$work/state" "$sweeper" "$folder" restore 2>&1)
    sizes=$(for f in pdsk.txt othcet.txt pozicia.txt; do tr -d '\0' <"$folder/$f" | wc -c; done |
        paste -sd ' ')
    if [ "$answer" != saved ] || [ "$sizes" != "458 81 12" ]; then
        echo "FAIL: $label, restore: '$answer', $sizes bytes"
        failures=$((failures + 1))
    else
        echo "$label, restore: saved"
    fi
}

# FAT.
truncate -s 32M "$work/fat.img"
mkfs.vfat "$work/fat.img" >/dev/null || { echo "FAIL: mkfs.vfat"; exit 1; }
mkdir "$work/mnt"
if mount -t vfat -o loop "$work/fat.img" "$work/mnt" 2>/dev/null; then
    fat="kernel vfat"
else
    fusefat -o rw+ "$work/fat.img" "$work/mnt" || { echo "FAIL: fusefat"; exit 1; }
    fat=fusefat
fi
mkdir "$work/mnt/game"
closes "$work/mnt/game" "$fat"

# A passthrough view that refuses every change of mode or owner.
mkdir -m 0755 "$work/real" "$work/view"
bindfs --chmod-deny --chown-deny "$work/real" "$work/view" || { echo "FAIL: bindfs"; exit 1; }
closes "$work/view" "bindfs --chmod-deny --chown-deny"

[ "$failures" -eq 0 ]
