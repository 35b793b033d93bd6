#!/bin/bash
# Power cuts in the middle of each save, on real file systems: the game's
# folder and the player's state folder on a loop image (ext4, ext4 with
# data=writeback, xfs, btrfs) kept on a tmpfs. The
# real store code (robust_sweeper) runs as a player user under strace, which
# stops it before every file call; while it is held, the image is copied,
# which is the disk as a power cut would leave it, page cache lost. Each copy
# is then mounted and the next start run on it as the player: it must find
# the old set or the new one.
# Every save kind (learned, close, restore) in every folder kind (ordinary,
# 0555 holding writable files, sticky holding another user's writable
# pdsk.txt). Needs root: run as root, or through sudo -n.
#
#   powercut.sh ROBUST_SWEEPER
set -u
sweeper_built=$1
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || { echo "SKIP: neither root nor sudo -n"; exit 77; }
    exec sudo -n "$0" "$@"
fi
for tool in strace losetup mkfs.ext4 mkfs.xfs mkfs.btrfs; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done
player=zufra-player
other=zufra-other
for user in $player $other; do
    id -u $user >/dev/null 2>&1 || useradd -M -r -s /usr/sbin/nologin $user || exit 1
done

work=$(mktemp -d /dev/shm/zufra-powercut-XXXXXX)
loops=()
cleanup() {
    for m in "$work"/mnt*; do mountpoint -q "$m" && umount -l "$m"; done
    for l in "${loops[@]}"; do losetup -d "$l" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
chmod 0755 "$work"
install -m 0755 "$sweeper_built" "$work/sweeper"

filesystems=(${ZUFRA_POWERCUT_FS:-ext4 ext4-writeback xfs btrfs})
declare -A size=([ext4]=32M [ext4-writeback]=32M [xfs]=300M [btrfs]=128M)
# ext4 with data=writeback orders no data before its metadata: the harder
# case for a file written in place.
declare -A mountopts=([ext4]="" [ext4-writeback]="-o data=writeback" [xfs]="-o nouuid" [btrfs]="")
calls=openat,pwrite64,fallocate,ftruncate,fdatasync,fsync,renameat,renameat2,unlinkat,close

attach() { # image -> loop device
    local dev
    dev=$(losetup -f --show "$1") || return 1
    loops+=("$dev")
    echo "$dev"
}
detach() { losetup -d "$1"; }

# copy_still IMAGE DEVICE COPY: the image as the device holds it at one
# moment. The held program writes nothing, but the kernel may still be writing
# back for it; a copy during which the device wrote or had a write under way
# mixes two moments, which no power cut can leave, so it is taken again.
copy_still() {
    local stat=/sys/block/${2#/dev/}/stat before after
    for _ in $(seq 200); do
        before=$(awk '{ print $5, $7, $9 }' "$stat")
        cp --sparse=always "$1" "$3"
        after=$(awk '{ print $5, $7, $9 }' "$stat")
        [ "$before" = "$after" ] && [ "${after##* }" = 0 ] && return 0
        sleep 0.01
    done
    echo "FAIL: $2 never stood still long enough to be copied"
    return 1
}

as_player() { runuser -u $player -- "$@"; }

# The folder kinds, made in $1/game on a fresh file system.
seed() { # root kind
    local root=$1 kind=$2 game=$1/game
    mkdir -p "$game" "$root/state"
    chown $player: "$root/state" && chmod 0700 "$root/state"
    printf '    old table\r\n   1    0 1 1\r\n' >"$game/pdsk.txt"
    printf 'old report\r\n' >"$game/othcet.txt"
    printf '8\r\n2\r\n4\r\n6\r\n' >"$game/pozicia.txt"
    case $kind in
    ordinary)
        chown -R $player: "$game" ;;
    closed)
        chown -R $player: "$game"; chmod 0666 "$game"/*.txt; chmod 0555 "$game" ;;
    sticky)
        chown $player: "$game"/othcet.txt "$game"/pozicia.txt
        chown $other: "$game/pdsk.txt"; chmod 0666 "$game/pdsk.txt"; chmod 1777 "$game" ;;
    esac
}

files_of() { cat "$1/pdsk.txt" "$1/othcet.txt" "$1/pozicia.txt" 2>/dev/null | md5sum | cut -c1-32; }

failures=0
points=0
results=()
start_all=$(date +%s)
for fs in "${filesystems[@]}"; do
    for kind in ordinary closed sticky; do
        # One template per file system and folder kind, flushed whole.
        template=$work/$fs-$kind.img
        truncate -s "${size[$fs]}" "$template"
        case $fs in
        ext4 | ext4-writeback) mkfs.ext4 -q -F "$template" ;;
        *) mkfs."$fs" -q -f "$template" ;;
        esac >/dev/null 2>&1 || { echo "FAIL: mkfs.$fs"; exit 1; }
        mkdir -p "$work/mnt"
        dev=$(attach "$template")
        mount ${mountopts[$fs]} "$dev" "$work/mnt" || { echo "FAIL: mount $fs"; exit 1; }
        seed "$work/mnt" "$kind"
        sync
        old=$(files_of "$work/mnt/game")
        umount "$work/mnt"; detach "$dev"
        for save in learn close restore; do
            # The new set: the same save, not held.
            cp --sparse=always "$template" "$work/ref.img"
            dev=$(attach "$work/ref.img")
            mount ${mountopts[$fs]} "$dev" "$work/mnt"
            answer=$(as_player env XDG_STATE_HOME="$work/mnt/state" "$work/sweeper" \
                "$work/mnt/game" $save)
            new=$(files_of "$work/mnt/game")
            umount "$work/mnt"; detach "$dev"
            if [ "$answer" != saved ] || [ "$new" = "$old" ]; then
                echo "FAIL: $fs $kind $save: the save itself gave '$answer'"
                failures=$((failures + 1)); continue
            fi

            # The held run: stopped before each file call, copied while held.
            cp --sparse=always "$template" "$work/run.img"
            dev=$(attach "$work/run.img")
            mount ${mountopts[$fs]} "$dev" "$work/mnt"
            : >"$work/trace"; chmod 0666 "$work/trace"
            as_player strace -f -qq -o "$work/trace" -E XDG_STATE_HOME="$work/mnt/state" \
                -e trace=$calls -e inject=$calls:signal=SIGSTOP:when=1+ \
                "$work/sweeper" "$work/mnt/game" $save >"$work/run.out" 2>&1 &
            tracer=$!
            cut=0
            # Each stop shows in the trace; the held process is the traced one.
            while kill -0 $tracer 2>/dev/null; do
                stops=$(grep -c 'stopped by SIGSTOP' "$work/trace")
                if [ "$stops" -le "$cut" ]; then
                    sleep 0.001; continue
                fi
                cut=$stops
                copy_still "$work/run.img" "$dev" "$work/cut-$cut.img" || failures=$((failures + 1))
                kill -CONT "$(awk 'NR == 1 { print $1 }' "$work/trace")"
            done
            wait $tracer
            # The run's device stays attached while the cuts are read, so each
            # copy comes back under another device number, as a disk may after
            # a cut.
            umount "$work/mnt"; run_dev=$dev

            # Each cut's next start.
            mixed=0 olds=0 news=0
            for ((n = 1; n <= cut; n++)); do
                mkdir -p "$work/mnt"
                dev=$(attach "$work/cut-$n.img")
                if ! mount ${mountopts[$fs]} "$dev" "$work/mnt" 2>/dev/null; then
                    echo "FAIL: $fs $kind $save cut $n: the copy does not mount"
                    mixed=$((mixed + 1)); detach "$dev"; rm -f "$work/cut-$n.img"; continue
                fi
                told=$(as_player env XDG_STATE_HOME="$work/mnt/state" "$work/sweeper" \
                    "$work/mnt/game" start)
                now=$(files_of "$work/mnt/game")
                umount "$work/mnt"; detach "$dev"; rm -f "$work/cut-$n.img"
                if [ "$told" != loaded ] || { [ "$now" != "$old" ] && [ "$now" != "$new" ]; }; then
                    echo "FAIL: $fs $kind $save cut $n: start '$told', set neither old nor new"
                    mixed=$((mixed + 1))
                elif [ "$now" = "$old" ]; then
                    olds=$((olds + 1))
                else
                    news=$((news + 1))
                fi
            done
            detach "$run_dev"
            points=$((points + cut))
            failures=$((failures + mixed))
            results+=("| $fs | $kind | $save | $cut | $olds | $news | $mixed |")
            [ "$cut" -gt 0 ] || { echo "FAIL: $fs $kind $save: no cut point was reached"; failures=$((failures + 1)); }
        done
        rm -f "$template" "$work/ref.img" "$work/run.img"
    done
done

echo "| file system | folder | save | cut points | old set | new set | neither |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${results[@]}"
echo "$points cut points in $(($(date +%s) - start_all)) s, $failures failures"
[ "$failures" -eq 0 ]
