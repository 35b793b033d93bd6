#!/usr/bin/env bash
# Runs ./test.sh as a new user of a fresh Debian machine would: in a new root
# of Debian SUITE (trixie, bookworm, ...) made by mmdebstrap, on a clone of
# this repository's committed HEAD, as an ordinary user with sudo, so that
# ./test.sh installs what it needs itself. Nothing is kept between runs.
#
# Usage: scripts/test-in-debian.sh SUITE [COMMAND...]
#   COMMAND runs in the clone instead of ./test.sh (for example: bash, to look
#   around). Needs root, or sudo; only the Debian mirror is reached.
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
[ ${#command[@]} -gt 0 ] || command=(./test.sh)

source "$here/scripts/packages.sh"
zufra_ensure_packages mmdebstrap git

revision=$(git -C "$here" rev-parse HEAD)
if [ -n "$(git -C "$here" status --porcelain --untracked-files=no)" ]; then
    echo "test-in-debian: uncommitted changes are not tested; HEAD is $revision" >&2
fi

work=$(mktemp -d "${ZUFRA_DEBIAN_WORK:-/var/tmp}/zufra-$suite.XXXXXX")
root=$work/root
mounts=()

# Everything the run left behind goes: processes still inside the root, the
# mounts (in the reverse order), then the root itself, unless a mount could
# not be undone: then rm would reach through it into the host's /dev.
cleanup() {
    local rc=$? proc i
    trap - EXIT INT TERM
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

mirror=()
[ -z "${ZUFRA_DEBIAN_MIRROR:-}" ] || mirror=("$ZUFRA_DEBIAN_MIRROR")
mmdebstrap --variant=apt --include=ca-certificates,git,sudo,passwd "$suite" "$root" "${mirror[@]}"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# sudo looks the host's name up and complains when it is not found.
echo "127.0.1.1 $(hostname)" >>"$root/etc/hosts"

# A user as on a fresh desktop: the tests run unprivileged, sudo installs.
chroot "$root" useradd --create-home --shell /bin/bash tester
echo "tester ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/tester"
chmod 0440 "$root/etc/sudoers.d/tester"
clone=/home/tester/zufra
git clone --quiet --no-checkout "$here" "$root$clone"
git -C "$root$clone" checkout --quiet --detach "$revision"
chroot "$root" chown -R tester:tester "$clone"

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

echo "test-in-debian: Debian $suite, $revision, in $root"
# In the background, so that a TERM sent to this script alone is acted on at
# once rather than after the whole run; stdin stays the terminal for bash.
chroot "$root" runuser -u tester -- env -i HOME=/home/tester USER=tester LOGNAME=tester \
    SHELL=/bin/bash LANG=C.UTF-8 PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin \
    ${http_proxy:+http_proxy=$http_proxy} ${https_proxy:+https_proxy=$https_proxy} \
    bash -c 'cd "$1" && shift && exec "$@"' run "$clone" "${command[@]}" <&0 &
wait $!
