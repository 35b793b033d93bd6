#!/usr/bin/env bash
# The real program read by the real screen reader: Orca on a headless X server
# with a window manager, speech going to speech-dispatcher with no sound card,
# and every utterance read back from Orca's debug file by orcagames.py, which plays
# whole games by keys. Usage: orca.sh PROGRAM [TRANSCRIPT_FOLDER]; the folder
# receives what Orca said in each game and its whole debug file.
# Exit 77 (skipped) when a tool is missing.
set -euo pipefail
program=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

for tool in Xvfb dbus-run-session gdbus xdotool openbox orca speech-dispatcher \
    /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi, speechd' 2>/dev/null ||
    { echo "skipped: python3-pyatspi or python3-speechd is missing"; exit 77; }

if [ -z "${ZUFRA_ORCA_SESSION:-}" ]; then
    # Everything below runs inside a session bus of its own.
    exec env ZUFRA_ORCA_SESSION=1 dbus-run-session -- "$0" "$@"
fi

# A home of its own: Orca's settings, speech-dispatcher's configuration and
# its socket stay out of the user's.
home=$(mktemp -d)
chmod 700 "$home"
export HOME=$home XDG_RUNTIME_DIR=$home/runtime XDG_CONFIG_HOME=$home/.config \
    XDG_DATA_HOME=$home/.local/share XDG_CACHE_HOME=$home/.cache
mkdir -m 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    # speech-dispatcher was started by Orca and outlives it.
    if [ -s "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid" ]; then
        kill "$(cat "$XDG_RUNTIME_DIR/speech-dispatcher/pid/speech-dispatcher.pid")" 2>/dev/null || true
    fi
    rm -rf "$home"
}
trap cleanup EXIT

# Without a sound card speech-dispatcher hangs, and Orca with it: speech goes
# to ALSA's null device.
mkdir -p "$XDG_CONFIG_HOME/speech-dispatcher"
cat >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf" <<'CONF'
AudioOutputMethod "alsa"
AudioALSADevice "null"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "ru"
Include "/etc/speech-dispatcher/clients/*.conf"
CONF

source "$here/a11ysession.sh"
start_xvfb "$home"

# A window manager, so that the program's window is active and has the focus.
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)

start_accessibility_bus

/usr/bin/python3 "$here/orcagames.py" "$program" "$home" "${2:-}"
