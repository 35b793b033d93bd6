#!/usr/bin/env bash
# The real program on a real X server with the accessibility bus, read and
# played from outside as a screen reader does: a private D-Bus session, the
# AT-SPI bus switched on, and a pyatspi client (a11ybus.py) that starts the
# program. Usage: a11ybus.sh PROGRAM. Exit 77 (skipped) when a tool is missing.
set -euo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

for tool in Xvfb dbus-run-session gdbus xdotool /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is missing"; exit 77; }

if [ -z "${ZUFRA_A11Y_SESSION:-}" ]; then
    # Everything below runs inside a session bus of its own.
    exec env ZUFRA_A11Y_SESSION=1 dbus-run-session -- "$0" "$@"
fi

runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR=$runtime
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$runtime"
}
trap cleanup EXIT

source "$here/a11ysession.sh"
start_xvfb "$runtime"

start_accessibility_bus

/usr/bin/python3 "$here/a11ybus.py" "$program"
