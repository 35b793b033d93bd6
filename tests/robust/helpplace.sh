#!/usr/bin/env bash
# The help window's frame where it is designed to stand, 201,128 on the
# screen, the first time the menu opens it: with the main window never
# maximised, maximised and restored, or maximised. The real program on a
# headless X server with a window manager, which gives the windows their
# frames. Usage: helpplace.sh PROGRAM. Exit 77 (skipped) when a tool is missing.
set -euo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

for tool in Xvfb openbox xdotool xwininfo xprop wmctrl; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

home=$(mktemp -d)
chmod 700 "$home"
export XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb DBUS_SESSION_BUS_ADDRESS=disabled:
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$home"
}
trap cleanup EXIT

source "$here/a11ysession.sh"
start_xvfb "$home"
openbox --sm-disable >/dev/null 2>&1 &
pids+=($!)
# A window mapped before the manager has taken the screen may stay unmapped.
for _ in $(seq 100); do
    wmctrl -m >/dev/null 2>&1 && break
    sleep 0.1
done

# The frame's top-left corner: the client's place less the frame's left and
# top extents.
frame_of() {
    local info x y extents
    info=$(xwininfo -id "$1")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r left _ top _ <<<"$extents"
    echo "$((x - ${left:-0})),$((y - ${top:-0}))"
}

failed=0
for main_state in none restored maximised; do
    folder=$(mktemp -d -p "$home")
    (cd "$folder" && exec "$program") >"$home/program.out" 2>&1 &
    pid=$!
    main=""
    for _ in $(seq 200); do
        main=$(xdotool search --all --onlyvisible --pid "$pid" --name "Зуфра" 2>/dev/null | head -n1) || true
        [ -n "$main" ] && break
        sleep 0.1
    done
    [ -n "$main" ] || { echo "FAIL ($main_state): no main window"; exit 1; }
    sleep 1
    case $main_state in
    restored)
        wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
        sleep 1
        wmctrl -i -r "$main" -b remove,maximized_vert,maximized_horz
        sleep 1
        ;;
    maximised)
        wmctrl -i -r "$main" -b add,maximized_vert,maximized_horz
        sleep 1
        ;;
    esac
    # "справка", then "об игре", at the top-left of the client area.
    x=$(xwininfo -id "$main" | awk '/Absolute upper-left X/ {print $4}')
    y=$(xwininfo -id "$main" | awk '/Absolute upper-left Y/ {print $4}')
    xdotool mousemove --sync $((x + 25)) $((y + 8))
    sleep 0.3
    xdotool click 1
    sleep 0.7
    xdotool mousemove --sync $((x + 40)) $((y + 30))
    sleep 0.3
    xdotool click 1
    help=""
    for _ in $(seq 50); do
        help=$(xdotool search --all --onlyvisible --pid "$pid" --name "^об игре$" 2>/dev/null | head -n1) || true
        [ -n "$help" ] && break
        sleep 0.1
    done
    if [ -z "$help" ]; then
        echo "FAIL ($main_state): the help window did not open"
        failed=1
    else
        # The window manager frames the window and the program then places
        # the frame; on a loaded machine that takes a while: watch for the
        # place rather than sleeping a fixed time.
        place=""
        for _ in $(seq 50); do
            place=$(frame_of "$help")
            [ "$place" = "201,128" ] && break
            sleep 0.1
        done
        if [ "$place" = "201,128" ]; then
            echo "PASS ($main_state): the help window's frame at $place"
        else
            echo "FAIL ($main_state): the help window's frame at $place, not 201,128"
            failed=1
        fi
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
exit $failed
