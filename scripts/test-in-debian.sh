#!/usr/bin/env bash
# Tries the project as a newcomer to a fresh Debian machine does: in a new root
# of Debian SUITE (trixie, bookworm, ...) made by mmdebstrap, an ordinary user
# made with that release's defaults (useradd -m) and given sudo clones this
# repository's committed HEAD into its home and follows the README, each
# command through a login shell, so that the release's login umask applies:
#
#  1. ./run.sh on a display, a private Xvfb of this machine: the window must
#     appear; a window manager closes it as its close box does; the game must
#     end with 0, and leave its three files, which git must not list;
#  2. ./run.sh without a display must say so, and the xvfb-run command that it
#     prints must start the game, closed the same way;
#  3. ./test.sh must pass;
#  4. ./run.sh on the display once more must build nothing, and test.sh must
#     not have rebuilt the program that step 1 built.
#
# The time of each step is printed at the end. Nothing is kept between runs.
#
# Usage: scripts/test-in-debian.sh SUITE [COMMAND...]
#   COMMAND runs in the clone, through the same login shell, instead of the
#   steps (for example: bash, to look around). Needs root, or sudo; only the
#   Debian mirror is reached.
# Environment: ZUFRA_DEBIAN_MIRROR (a mirror for mmdebstrap), ZUFRA_DEBIAN_WORK
# (the folder that holds the root, /var/tmp by default), ZUFRA_KEEP_ROOT=1
# (leave the root there afterwards, unmounted, and say where).
set -euo pipefail
if [ $# -lt 1 ]; then
    echo "usage: $0 SUITE [COMMAND...]" >&2
    exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=ZUFRA_DEBIAN_MIRROR,ZUFRA_DEBIAN_WORK,ZUFRA_KEEP_ROOT "$0" "$@"
fi
suite=$1
shift
command=("$@")

source "$here/scripts/packages.sh"
# The display of steps 1 and 4, and what looks at it and closes the window,
# stay on this machine, out of the root.
zufra_ensure_packages mmdebstrap git xvfb openbox wmctrl

revision=$(git -C "$here" rev-parse HEAD)
if [ -n "$(git -C "$here" status --porcelain --untracked-files=no)" ]; then
    echo "test-in-debian: uncommitted changes are not tested; HEAD is $revision" >&2
fi

work=$(mktemp -d "${ZUFRA_DEBIAN_WORK:-/var/tmp}/zufra-$suite.XXXXXX")
root=$work/root
mounts=()
pids=()

# Everything the run left behind goes: what it started here, processes still
# inside the root, the mounts (in the reverse order), then the root itself,
# unless a mount could not be undone: then rm would reach through it into the
# host's /dev.
cleanup() {
    local rc=$? proc pid i
    trap - EXIT INT TERM
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -KILL "${proc#/proc/}" 2>/dev/null
    done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount -R "${mounts[i]}" 2>/dev/null || umount -R -l "${mounts[i]}" ||
            echo "test-in-debian: cannot unmount ${mounts[i]}" >&2
    done
    if grep -q " $root/" /proc/self/mounts; then
        echo "test-in-debian: mounts remain under $root; left in place" >&2
        rc=1
    elif [ "${ZUFRA_KEEP_ROOT:-}" = 1 ]; then
        echo "test-in-debian: the root is kept in $root"
    else
        rm -rf --one-file-system "$work"
    fi
    exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# What the step in progress printed, shown when it fails.
log=/dev/null
fail() {
    cat "$log" >&2
    echo "test-in-debian: $suite: $*" >&2
    exit 1
}

mirror=()
[ -z "${ZUFRA_DEBIAN_MIRROR:-}" ] || mirror=("$ZUFRA_DEBIAN_MIRROR")
mmdebstrap --variant=apt --include=ca-certificates,git,sudo,passwd "$suite" "$root" "${mirror[@]}"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# sudo looks the host's name up and complains when it is not found.
echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"

# A user as on a fresh desktop, with the release's defaults: the tests run
# unprivileged, sudo installs.
chroot "$root" useradd --create-home tester
echo "tester ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/tester"
chmod 0440 "$root/etc/sudoers.d/tester"
# The user clones it, so that the files get the modes of its own umask.
git -C "$here" bundle create --quiet "$root/var/tmp/zufra.bundle" HEAD
chmod 0644 "$root/var/tmp/zufra.bundle"

mount_in() {
    mkdir -p "$root$2"
    mount "${@:3}" "$1" "$root$2"
    mounts+=("$root$2")
}
mount_in proc /proc -t proc
mount_in /dev /dev --rbind
mount --make-rslave "$root/dev"
mount_in /sys /sys --rbind
mount --make-rslave "$root/sys"
mount_in tmpfs /tmp -t tmpfs -o mode=1777

# as_tester COMMAND-LINE: runs it through the user's login shell, in its home.
# In the background, so that a TERM sent to this script alone is acted on at
# once rather than after the whole step.
as_tester() {
    chroot "$root" su --login --whitelist-environment=http_proxy,https_proxy tester \
        --command "$1" <&0 &
    wait $!
}

as_tester "git -c advice.detachedHead=false clone --quiet /var/tmp/zufra.bundle zufra && git -C zufra checkout --quiet --detach $revision"
clone=$root/home/tester/zufra
echo "test-in-debian: Debian $suite, $revision, in $root; the user's umask: $(as_tester umask)"

if [ ${#command[@]} -gt 0 ]; then
    as_tester "cd zufra && exec $(printf '%q ' "${command[@]}")" <&0
    exit
fi

# A private X display here, with a window manager; clients inside the root
# reach it through its abstract socket, as the root shares this machine's
# network.
mkdir -m 700 "$work/host"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/host/display" \
    2>"$work/host/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/host/display" ] && break
    sleep 0.1
done
[ -s "$work/host/display" ] || fail "Xvfb did not start"
display=:$(head -n1 "$work/host/display")

# with_wm DISPLAY XAUTHORITY: a window manager on that display, with a home of
# its own, once it is ready: a window mapped while openbox starts up may stay
# unmapped.
with_wm() {
    DISPLAY=$1 XAUTHORITY=$2 HOME=$work/host openbox --sm-disable >/dev/null 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        DISPLAY=$1 XAUTHORITY=$2 wmctrl -m >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "openbox did not start on $1"
}

# close_game PID DISPLAY XAUTHORITY: waits while the game's login shell PID
# lives for the window manager to show the game's window on DISPLAY, asks it
# to close the window as its close box does, and waits for the game to end
# with 0. The main window's title is " Зуфра"; it is read from _NET_WM_NAME,
# as WM_NAME is garbled when the game runs in the C locale.
close_game() {
    local pid=$1 window='' rc=0
    export DISPLAY=$2 XAUTHORITY=$3
    while [ -z "$window" ]; do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" || rc=$?; fail "the game ended ($rc) before its window showed"; }
        window=$(LC_ALL=C.UTF-8 wmctrl -l 2>/dev/null | awk '/ Зуфра$/ { print $1; exit }') || true
        [ -n "$window" ] || sleep 1
    done
    echo "test-in-debian: the window $window shows on $DISPLAY; closing it"
    wmctrl -i -c "$window"
    unset DISPLAY XAUTHORITY
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the game did not end within 30 s of the close"
    wait "$pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "the game ended with $rc after the close"
}

# The three files in the clone, and none of them offered to git.
check_files() {
    local name
    for name in pdsk.txt othcet.txt pozicia.txt; do
        [ -s "$clone/$name" ] || fail "$1: the game left no $name in the clone"
    done
    local status
    status=$(as_tester "cd zufra && git status --porcelain")
    [ -z "$status" ] || fail "$1: git status lists: $status"
    rm -f "$clone/pdsk.txt" "$clone/othcet.txt" "$clone/pozicia.txt"
}

times=()
step() {
    times+=("$1: $2 s")
    echo "test-in-debian: $suite: $1 took $2 s"
}

# 1. The README's first command, on a display.
with_wm "$display" ""
start=$SECONDS
log=$work/host/run1.log
as_tester "cd zufra && DISPLAY=$display ./run.sh" </dev/null >"$log" 2>&1 &
close_game "$!" "$display" ""
step "./run.sh on a display, the first time (installs and builds)" $((SECONDS - start))
cat "$log"
check_files "./run.sh"
program_time=$(stat -c %Y "$clone/build/zufra")

# 2. Without a display: the hint, then the hint followed.
start=$SECONDS
rc=0
log=$work/host/run2.log
as_tester "cd zufra && ./run.sh" </dev/null >"$log" 2>&1 || rc=$?
[ "$rc" -eq 1 ] || fail "./run.sh without a display ended with $rc, not 1"
hint=$(grep -o 'xvfb-run -a [^ ]*/run.sh' "$log") || fail "./run.sh without a display named no xvfb-run command"
cat "$log"
step "./run.sh without a display" $((SECONDS - start))

start=$SECONDS
log=$work/host/run3.log
as_tester "cd zufra && $hint" </dev/null >"$log" 2>&1 &
run=$!
# xvfb-run's display and its key are found in the game's environment.
game=''
while [ -z "$game" ]; do
    kill -0 "$run" 2>/dev/null || fail "$hint ended before the game started"
    for proc in /proc/[0-9]*; do
        if [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] &&
            [ "$(cat "$proc/comm" 2>/dev/null)" = zufra ]; then
            game=$proc
        fi
    done
    [ -n "$game" ] || sleep 1
done
virtual=$(tr '\0' '\n' <"$game/environ" | sed -n 's/^DISPLAY=//p')
key=$(tr '\0' '\n' <"$game/environ" | sed -n 's/^XAUTHORITY=//p')
with_wm "$virtual" "$root$key"
close_game "$run" "$virtual" "$root$key"
step "$hint" $((SECONDS - start))
cat "$log"
check_files "$hint"

# 3. Every test.
start=$SECONDS
log=/dev/null
rc=0
as_tester "cd zufra && ./test.sh" </dev/null || rc=$?
step "./test.sh" $((SECONDS - start))
[ "$rc" -eq 0 ] || fail "./test.sh failed"
[ "$(stat -c %Y "$clone/build/zufra")" = "$program_time" ] || fail "./test.sh built the program again"

# 4. Back to the game: nothing to build.
start=$SECONDS
log=$work/host/run4.log
as_tester "cd zufra && DISPLAY=$display ./run.sh" </dev/null >"$log" 2>&1 &
close_game "$!" "$display" ""
cat "$log"
if grep -E 'Building|Linking|Generating|Automatic MOC' "$log"; then
    fail "./run.sh after ./test.sh built again"
fi
step "./run.sh after ./test.sh" $((SECONDS - start))
check_files "./run.sh after ./test.sh"

echo "test-in-debian: Debian $suite passed; times:"
printf '  %s\n' "${times[@]}"
