#!/usr/bin/env bash
# The real program on the compositors and window managers that people run,
# one table across them all. Each row names a display server, the desktop
# that the program is told of (XDG_CURRENT_DESKTOP, so that Qt loads that
# desktop's platform theme where one is installed) and the compositor:
#   box    an error box opens over the main window;
#   keys   Enter reaches the open box, also after a click on the blocked
#          main window;
#   menu   F10 opens the menu, whose items Down and Enter choose;
#   help   the help window's outer height is 520 for "об игре" and 230 for
#          "о программе" from the first showing, its frame at 201,128 (on
#          Wayland the compositor places it: the height only);
#   lost   the display lost under the program (the X server or the Wayland
#          compositor killed) writes what a close writes.
# A Wayland row runs its compositor twice. Headless, as on a server, for the
# lost display. Then nested in a window of an X server, where the same
# compositor, with its own placing and focus rules, gets its input from
# xdotool and shows its output to a screenshot of that X server: there the
# row checks the box and the keys, with the windows found by their pixels
# (the board's green, what changes when a box opens), as no Wayland client
# learns where its windows stand. KWin (a script of its own) and GNOME Shell
# (its Eval call, in its unsafe mode) also tell where their windows stand and
# which has the focus: there the row checks the box's frame and the help
# window's outer height too, and on GNOME Shell the second start:
#   second a second start in the game's folder, with the token that the
#          shell makes for a launch, while another program has the focus,
#          ends quietly and brings the running game forward with the focus.
# A screenshot of each row is left in SHOTS (on Wayland: with the box, after
# Enter, and of the help window).
# Usage: desktops.sh PROGRAM SHOTS [ROW...]. Exit 77 (skipped) when no row's
# compositor is installed.
set -uo pipefail
program=$(realpath "$1")
shots=$2
shift 2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$shots"

# name        display  desktop  compositor
rows=(
    "openbox    x11      -        openbox"
    "mutter-x11 x11      GNOME    mutter"
    "kwin-x11   x11      KDE      kwin_x11"
    "weston     wayland  -        weston"
    "mutter     wayland  GNOME    mutter"
    "kwin       wayland  KDE      kwin_wayland"
    "gnome      wayland  GNOME    gnome-shell"
)

for tool in Xvfb xdotool xwininfo xprop wmctrl import; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is missing"; exit 77; }
done

home=$(mktemp -d)
chmod 700 "$home"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$home"
}
trap cleanup EXIT

passed=0
failed=0
results=()

# report ROW CHECK OK DETAIL
report() {
    local row=$1 check=$2 ok=$3 detail=$4
    if [ "$ok" = 1 ]; then
        results+=("PASS $row $check: $detail")
        passed=$((passed + 1))
    else
        results+=("FAIL $row $check: $detail")
        failed=$((failed + 1))
    fi
    echo "${results[-1]}"
}

# note ROW CHECK DETAIL: what a row shows where the compositor, not the
# program, decides, and no client can ask otherwise.
note() {
    results+=("NOTE $1 $2: $3")
    echo "${results[-1]}"
}

# wait_for SECONDS COMMAND...: until the command succeeds, or the time is up
# (false then). Every wait of this script watches what it waits for, through
# this one poll, and its limit is time, not a count of tries, which a loaded
# machine stretches.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

process_gone() { ! kill -0 "$1"; }
window_gone() { ! xdotool search --all --onlyvisible --pid "$game" --name "^$1\$"; }
socket_or_end() { [ -S "$1" ] || ! kill -0 "$2"; }
# The window's place and size, read the same twice running.
place_unchanged() {
    local now
    now=$(xwininfo -id "$1" 2>/dev/null | grep -E 'Absolute|Width|Height|Map State' | tr -d ' \n')
    [ -n "$now" ] && [ "$now" = "$settle_last" ] && return 0
    settle_last=$now
    return 1
}
other_focused() {
    windows_of gnome-shell | grep -aq '|true$' && ! windows_of gnome-shell | grep -aq "^ Зуфра|.*|true$"
}
game_focused() { windows_of gnome-shell | grep -aq "^ Зуфра|.*|true$"; }
menu_open() { [ "$(xdotool search --all --onlyvisible --pid "$game" 2>/dev/null | wc -l)" -gt 1 ]; }

# A fresh user's session: its own runtime folder, home and session bus.
new_session() {
    session=$(mktemp -d -p "$home")
    chmod 700 "$session"
    mkdir -p "$session/home"
    export XDG_RUNTIME_DIR=$session HOME=$session/home
    unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
    eval "$(dbus-launch --sh-syntax)"
    pids+=("$DBUS_SESSION_BUS_PID")
}

end_session() {
    local pid
    for pid in "${session_pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    for pid in "${session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    kill "$DBUS_SESSION_BUS_PID" 2>/dev/null || true
    session_pids=()
}

start_x11() {
    local manager=$1
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -br -noreset 3>"$session/display" 2>/dev/null &
    server=$!
    session_pids=("$server")
    pids+=("$server")
    wait_for 20 test -s "$session/display"
    export DISPLAY=:$(head -n1 "$session/display")
    local command=()
    case $manager in
    openbox) command=(openbox --sm-disable) ;;
    mutter) command=(mutter --x11 --replace --sm-disable) ;;
    kwin_x11) command=(kwin_x11 --replace) ;;
    esac
    "${command[@]}" >"$session/compositor.log" 2>&1 &
    session_pids+=($!)
    pids+=($!)
    # A window mapped before the manager has taken the screen may stay
    # unmapped.
    wait_for 10 wmctrl -m
}

# GNOME Shell wants a system bus (an empty one of its own will do) and runs
# its scripts over D-Bus (org.gnome.Shell.Eval) only in its unsafe mode,
# which a small extension of the session's user switches on.
prepare_gnome_shell() {
    local extension=$HOME/.local/share/gnome-shell/extensions/unsafe@zufra.test
    mkdir -p "$extension" "$HOME/.config/glib-2.0/settings"
    cat >"$extension/metadata.json" <<'JSON'
{"uuid": "unsafe@zufra.test", "name": "unsafe mode", "description": "Lets a test ask the shell.",
 "shell-version": ["43", "44", "45", "46", "47", "48"]}
JSON
    # From GNOME Shell 45 on, an extension is an ES module.
    if [ "$(gnome-shell --version | grep -o '[0-9]*' | head -n1)" -ge 45 ]; then
        printf '%s\n' "import {Extension} from 'resource:///org/gnome/shell/extensions/extension.js';" \
            'export default class extends Extension {' \
            '    enable() { global.context.unsafe_mode = true; }' '    disable() {}' '}' >"$extension/extension.js"
    else
        printf '%s\n' 'function init() {}' 'function enable() { global.context.unsafe_mode = true; }' \
            'function disable() {}' >"$extension/extension.js"
    fi
    # No banners: the shell's word that root is logged in would hold the
    # pointer's first clicks for a while.
    printf '%s\n' '[org/gnome/shell]' "enabled-extensions=['unsafe@zufra.test']" \
        '[org/gnome/desktop/notifications]' 'show-banners=false' \
        >"$HOME/.config/glib-2.0/settings/keyfile"
    export GSETTINGS_BACKEND=keyfile
    printf '%s' "<busconfig><type>system</type><listen>unix:path=$session/system_bus</listen>" \
        '<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*" eavesdrop="true"/>' \
        '<allow eavesdrop="true"/><allow own="*"/></policy></busconfig>' >"$session/system.conf"
    dbus-daemon --config-file="$session/system.conf" --fork --print-pid=4 4>"$session/system.pid"
    session_pids+=("$(cat "$session/system.pid")")
    pids+=("$(cat "$session/system.pid")")
    export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$session/system_bus
}

start_wayland() {
    local compositor=$1 socket=zufra-$RANDOM command=()
    session_pids=()
    case $compositor in
    weston)
        # --debug lets the screenshooter in; no idle time, so the output
        # never fades to black.
        command=(weston --backend=headless-backend.so --socket="$socket" --use-pixman --debug
            --no-config --idle-time=0 --width=1280 --height=800)
        ;;
    mutter)
        command=(mutter --headless --wayland --no-x11 --virtual-monitor 1280x800
            --wayland-display="$socket")
        ;;
    gnome-shell)
        prepare_gnome_shell
        command=(gnome-shell --headless --wayland --no-x11 --virtual-monitor 1280x800
            --wayland-display="$socket")
        ;;
    kwin_wayland)
        # Debian's binary carries a file capability that the sandbox of a
        # test run refuses; a copy has none.
        cp /usr/bin/kwin_wayland "$session/kwin_wayland"
        # Its screenshot call answers only trusted clients unless told
        # otherwise.
        export KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1
        command=("$session/kwin_wayland" --virtual --width 1280 --height 800 --socket "$socket"
            --no-lockscreen --no-global-shortcuts)
        ;;
    esac
    "${command[@]}" >"$session/compositor.log" 2>&1 &
    server=$!
    session_pids+=("$server")
    pids+=("$server")
    # A KWin that knows fewer options (they change between releases) ends at
    # once, and starts again with the few every release has.
    if ! wait_for 20 socket_or_end "$session/$socket" "$server" && [ ! -S "$session/$socket" ] &&
        [ "$compositor" = kwin_wayland ] && [ ${#command[@]} -gt 8 ]; then
        command=("${command[@]:0:8}")
        "${command[@]}" >"$session/compositor.log" 2>&1 &
        server=$!
        session_pids=("$server")
        pids+=("$server")
        wait_for 20 test -S "$session/$socket"
    fi
    export WAYLAND_DISPLAY=$socket
}

# start_nested COMPOSITOR: an X server, and in a window of it the Wayland
# compositor, which takes its input from that window.
start_nested() {
    local compositor=$1 socket=zufra-$RANDOM command=()
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -br -noreset 3>"$session/display" 2>/dev/null &
    session_pids=($!)
    pids+=($!)
    wait_for 20 test -s "$session/display"
    export DISPLAY=:$(head -n1 "$session/display")
    case $compositor in
    weston)
        # No keyboard on the screen, which a text edit calls up and which
        # would cover the main window's bottom.
        printf '[input-method]\npath=\n' >"$session/weston.ini"
        command=(weston --backend=x11-backend.so --socket="$socket" --use-pixman --debug
            --config="$session/weston.ini" --idle-time=0 --width=1024 --height=768)
        ;;
    mutter)
        command=(mutter --nested --wayland --no-x11
            --wayland-display="$socket")
        ;;
    gnome-shell)
        prepare_gnome_shell
        command=(gnome-shell --nested --wayland --no-x11 --wayland-display="$socket")
        ;;
    kwin_wayland)
        cp /usr/bin/kwin_wayland "$session/kwin_wayland"
        # What kwin_windows' script prints reaches KWin's log.
        export QT_LOGGING_RULES=kwin_scripting=true
        command=("$session/kwin_wayland" --x11-display "$DISPLAY" --width 1024 --height 768
            --socket "$socket" --no-lockscreen --no-global-shortcuts)
        ;;
    esac
    # Mutter's nested output takes its size from this.
    MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 "${command[@]}" >"$session/compositor.log" 2>&1 &
    server=$!
    session_pids+=("$server")
    pids+=("$server")
    wait_for 20 test -S "$session/$socket"
    export WAYLAND_DISPLAY=$socket
    # The pointer outside the compositor's window, so that the first motion
    # enters it: a nested weston follows the pointer only from there.
    xdotool mousemove --sync 1270 1010
    [ "$compositor" = gnome-shell ] && shell_overview_hidden
}

# shell_overview_hidden: until GNOME Shell has done starting and its overview,
# which would take the game's window in and shrink it, is hidden. GNOME Shell
# 48 shows the overview once more when the first window maps.
overview_gone() {
    [ "$(shell_eval 'Main.overview.hide(); Main.layoutManager._startingUp || Main.overview.visible || Main.overview.animationInProgress')" = false ]
}
shell_overview_hidden() {
    wait_for 10 overview_gone
}

# start_program DESKTOP: the game in a fresh folder, on the session's display.
start_program() {
    folder=$(mktemp -d -p "$session")
    local desktop=$1 platform=xcb
    [ -n "${WAYLAND_DISPLAY:-}" ] && platform=wayland
    (
        cd "$folder" || exit 1
        if [ "$desktop" = - ]; then unset XDG_CURRENT_DESKTOP; else export XDG_CURRENT_DESKTOP=$desktop; fi
        # The X server of a nested compositor is not the program's.
        [ $platform = wayland ] && unset DISPLAY
        QT_QPA_PLATFORM=$platform exec "$program"
    ) >"$session/program.out" 2>&1 &
    game=$!
    pids+=("$game")
}

# find_window TITLE [TRIES]: the visible window of the game with that title.
find_window() {
    wait_for "${2:-10}" xdotool search --all --onlyvisible --pid "$game" --name "^$1\$"
    xdotool search --all --onlyvisible --pid "$game" --name "^$1\$" 2>/dev/null | head -n1
}

# settle WINDOW: until the window manager has done placing and sizing it,
# that is, its place and size read the same twice running.
settle() {
    settle_last=""
    wait_for 5 place_unchanged "$1"
}

# The frame's rectangle, x,y,width,height: the client's less the frame's
# extents.
frame_of() {
    local info x y w h left right top bottom
    info=$(xwininfo -id "$1")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    w=$(awk '/Width:/ {print $2}' <<<"$info")
    h=$(awk '/Height:/ {print $2}' <<<"$info")
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo "$((x - ${left:-0})) $((y - ${top:-0})) $((w + ${left:-0} + ${right:-0})) $((h + ${top:-0} + ${bottom:-0}))"
}

# click_client WINDOW X Y: a click at a point of the window's client area.
click_client() {
    local info x y
    info=$(xwininfo -id "$1")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    xdotool mousemove --sync $((x + $2)) $((y + $3))
    xdotool click 1
}

# The client area's places of what the checks click: the menu bar is 19
# pixels high, the controls stand below it as designed.
counts_button=(287 32)
count1_edit=(228 277)
counts_ok=(228 359)
board=(600 300)

# menu_shown: until the game shows a window more than its main one, the
# menu that F10 or a click on the menu bar opens (3 s at most).
menu_shown() {
    wait_for 3 menu_open
}

# help_check ROW MAIN ITEM TITLE HEIGHT: the help window opened by the menu
# item at its first showing, its outer height and frame place.
help_check() {
    local row=$1 main=$2 item=$3 title=$4 height=$5 help frame
    # By keys first: F10 opens the menu "справка", its first item is "об
    # игре", the second "о программе". Then by the pointer, on the menu bar
    # and the item (the help window is closed after each check, so nothing
    # covers them): a loaded machine may open the menu after the keys that
    # choose in it have gone.
    local way
    for way in keys keys pointer; do
        xdotool windowactivate --sync "$main" 2>/dev/null || click_client "$main" "${board[@]}"
        if [ $way = keys ]; then
            xdotool key F10
            menu_shown
            if [ "$item" = rules ]; then xdotool key Down Return; else xdotool key Down Down Return; fi
        else
            click_client "$main" 25 8
            menu_shown
            if [ "$item" = rules ]; then click_client "$main" 40 30; else click_client "$main" 40 52; fi
        fi
        help=$(find_window "$title" 5)
        if [ -n "$help" ]; then
            [ $way = keys ] && report "$row" menu 1 "F10, Down, Enter opened \"$title\""
            break
        fi
        xdotool key Escape Escape
        [ $way = keys ] && [ -n "${tried_keys:-}" ] &&
            report "$row" menu 0 "F10, Down, Enter did not open \"$title\", twice"
        tried_keys=$way
    done
    tried_keys=
    if [ -z "$help" ]; then
        report "$row" help 0 "\"$title\" did not open"
        return
    fi
    settle "$help"
    read -r fx fy fw fh < <(frame_of "$help")
    if [ "$fh" = "$height" ] && [ "$fx,$fy" = 201,128 ]; then
        report "$row" help 1 "\"$title\" shown ${fw}x${fh}, frame at $fx,$fy"
    else
        report "$row" help 0 "\"$title\" shown ${fw}x${fh}, frame at $fx,$fy (designed outer height $height, frame at 201,128)"
    fi
    # Closed, so that it covers nothing of the main window; the next choice
    # shows it again as it was.
    wmctrl -i -c "$help"
    wait_for 3 window_gone "$title"
}

# x11_row ROW DESKTOP MANAGER
x11_row() {
    local row=$1 desktop=$2 manager=$3 main box
    new_session
    start_x11 "$manager"
    start_program "$desktop"
    main=$(find_window " Зуфра" 20)
    if [ -z "$main" ]; then
        report "$row" start 0 "no main window; the program said: $(head -c 300 "$session/program.out")"
        end_session
        return
    fi
    settle "$main"
    help_check "$row" "$main" rules "об игре" 520
    help_check "$row" "$main" about "о программе" 230

    # "abc" as a chip count: the box "Ошибка" over the main window.
    click_client "$main" "${counts_button[@]}"
    click_client "$main" "${count1_edit[@]}"
    xdotool key ctrl+a
    xdotool type abc
    click_client "$main" "${counts_ok[@]}"
    box=$(find_window "Ошибка" 10)
    if [ -z "$box" ]; then
        report "$row" box 0 "the box \"Ошибка\" did not open"
    else
        settle "$box"
        read -r mx my mw mh < <(frame_of "$main")
        read -r bx by bw bh < <(frame_of "$box")
        local cx=$((bx + bw / 2)) cy=$((by + bh / 2))
        if [ $cx -ge "$mx" ] && [ $cx -lt $((mx + mw)) ] && [ $cy -ge "$my" ] && [ $cy -lt $((my + mh)) ]; then
            report "$row" box 1 "box ${bw}x${bh} at $bx,$by over the main window ${mw}x${mh} at $mx,$my"
        else
            report "$row" box 0 "box ${bw}x${bh} at $bx,$by, away from the main window ${mw}x${mh} at $mx,$my"
        fi
        import -window root "$shots/$row.png" 2>/dev/null || true
        # A click on the blocked main window, then Enter.
        click_client "$main" "${board[@]}"
        xdotool key Return
        local gone=0
        wait_for 5 window_gone Ошибка && gone=1
        report "$row" keys "$gone" "$([ $gone = 1 ] && echo "Enter closed the box after a click on the main window" || echo "Enter after a click on the main window did not reach the box")"
    fi

    # A close writes the files that a lost display must write too.
    wmctrl -i -c "$main"
    wait_for 10 process_gone "$game"
    reference=$session/closed
    mkdir -p "$reference"
    cp "$folder"/*.txt "$reference"/ 2>/dev/null || true
    end_session

    new_session
    start_x11 "$manager"
    start_program "$desktop"
    main=$(find_window " Зуфра" 20)
    if [ -z "$main" ]; then
        report "$row" start 0 "no main window at the second start"
        end_session
        return
    fi
    settle "$main"
    help_check "$row" "$main" about "о программе" 230
    lost_check "$row" "$reference"
    end_session
}

# lost_check ROW REFERENCE: the display killed under the program.
lost_check() {
    local row=$1 reference=$2 name same=1 detail=""
    kill -KILL "$server"
    wait_for 15 process_gone "$game"
    if kill -0 "$game" 2>/dev/null; then
        report "$row" lost 0 "the program still runs 15 s after its display went"
        return
    fi
    for name in pdsk.txt othcet.txt pozicia.txt; do
        if ! cmp -s "$reference/$name" "$folder/$name"; then
            same=0
            detail+=" $name"
        fi
    done
    if [ $same = 1 ]; then
        report "$row" lost 1 "the three files as a close writes them"
    else
        report "$row" lost 0 "not as a close writes:$detail; the program said: $(tail -c 200 "$session/program.out" | tr '\n' ' ')"
    fi
}

# What the pixels of a nested compositor's output show. shot FILE: the X
# server's screen, that is, the compositor's output and what lies around it.
shot() {
    import -window root "$1" 2>/dev/null
}

# board_of SHOT: the main window's board, the one wide area of its green
# (clGreen), as "x y width height"; empty when none shows. The icons' bits of
# green are worn away first (and the board's edge with them, given back).
board_of() {
    convert "$1" -fill black +opaque 'rgb(0,128,0)' -fill white -opaque 'rgb(0,128,0)' \
        -morphology Erode Square:7 -bordercolor black -border 1 -format '%@' info: 2>/dev/null |
        awk -F'[x+]' '$1 > 100 && $2 > 100 {print $3 - 8, $4 - 8, $1 + 14, $2 + 14}'
}

# changed SHOT1 SHOT2: the rectangle of what differs, "x y width height" and
# the number of pixels that differ. Differences of a step or two of a colour
# do not count: mutter 48 dithers its background anew at each repaint.
changed() {
    local box count
    box=$(convert "$1" "$2" -compose difference -composite -threshold 1% -bordercolor black -border 1 \
        -format '%@' info: 2>/dev/null | awk -F'[x+]' '{print $3 - 1, $4 - 1, $1, $2}')
    count=$(compare -metric AE -fuzz 1% "$1" "$2" null: 2>&1 | cut -d' ' -f1)
    echo "$box ${count:-0}"
}

# click_at X Y: a click at a point of the X server's screen. The pointer
# comes from one pixel beside and rests before the click: a nested compositor
# takes the pointer's place from the motion, once it has handled it, not from
# the click.
click_at() {
    xdotool mousemove --sync $(($1 - 1)) "$2"
    xdotool mousemove --sync "$1" "$2"
    sleep 0.5
    xdotool click 1
}

# kwin_windows: KWin's windows, one line each, "caption|x,y,width,height|active"
# with the frame's rectangle, from a script that KWin runs and whose output
# goes to its log.
kwin_windows() {
    local script=$session/windows.js mark=zufra-$RANDOM
    cat >"$script" <<JS
var list = workspace.clientList();
for (var i = 0; i < list.length; i++) {
    var g = list[i].frameGeometry;
    print("$mark " + list[i].caption + "|" + g.x + "," + g.y + "," + g.width + "," + g.height + "|" + list[i].active);
}
JS
    gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.loadScript "$script" "$mark" >/dev/null 2>&1 || return
    gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.start >/dev/null 2>&1
    wait_for 2 grep -aq "$mark" "$session/compositor.log"
    gdbus call --session --dest org.kde.KWin --object-path /Scripting \
        --method org.kde.kwin.Scripting.unloadScript "$mark" >/dev/null 2>&1
    grep -a "$mark" "$session/compositor.log" | sed "s/.*$mark //"
}

# shell_eval SCRIPT: what GNOME Shell's JavaScript makes of SCRIPT, as text.
shell_eval() {
    # gdbus writes text in the locale's characters: the titles in C are "?".
    LC_ALL=C.UTF-8 gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.gnome.Shell.Eval "$1" 2>/dev/null | sed -n "s/^(true, '\(.*\)')\$/\1/p" |
        sed 's/^"//; s/"$//'
}

# windows_of COMPOSITOR: as kwin_windows, from KWin or GNOME Shell; nothing
# from the others, which tell no client where windows stand.
windows_of() {
    case $1 in
    kwin_wayland) kwin_windows ;;
    gnome-shell)
        shell_eval 'global.get_window_actors().map(a => { const w = a.meta_window; const r = w.get_frame_rect(); return w.get_title() + "|" + r.x + "," + r.y + "," + r.width + "," + r.height + "|" + w.has_focus(); }).join(";")' |
            tr ';' '\n'
        ;;
    esac
}

# frame_check ROW CHECK MAIN BOX: the box's frame over the main window's, as
# the compositor has them.
frame_check() {
    local row=$1 check=$2 mx my mw mh bx by bw bh
    IFS=, read -r mx my mw mh <<<"$3"
    IFS=, read -r bx by bw bh <<<"$4"
    local cx=$((bx + bw / 2)) cy=$((by + bh / 2))
    if [ $cx -ge "$mx" ] && [ $cx -lt $((mx + mw)) ] && [ $cy -ge "$my" ] && [ $cy -lt $((my + mh)) ]; then
        report "$row" "$check" 1 "the compositor has the box ${bw}x${bh} at $bx,$by over the main window ${mw}x${mh} at $mx,$my"
    else
        report "$row" "$check" 0 "the compositor has the box ${bw}x${bh} at $bx,$by away from the main window ${mw}x${mh} at $mx,$my"
    fi
}

# help_frame_check ROW COMPOSITOR ITEM TITLE HEIGHT CX CY: the help window
# that F10 and the menu open, its outer height at the first showing, as the
# compositor has it (it places the window itself).
help_frame_check() {
    local row=$1 compositor=$2 item=$3 title=$4 height=$5 cx=$6 cy=$7 found="" geometry w h
    click_at $((cx + board[0])) $((cy + board[1]))
    xdotool key F10
    sleep 0.5
    if [ "$item" = rules ]; then xdotool key Down Return; else xdotool key Down Down Return; fi
    for _ in $(seq 30); do
        sleep 0.2
        found=$(windows_of "$compositor" | grep -a "^$title|" | head -n1)
        [ -n "$found" ] && break
    done
    if [ -z "$found" ]; then
        report "$row" help 0 "\"$title\" did not open"
        return
    fi
    [ "$title" = "об игре" ] && shot "$shots/$row-help.png"
    geometry=$(cut -d'|' -f2 <<<"$found")
    w=$(cut -d, -f3 <<<"$geometry")
    h=$(cut -d, -f4 <<<"$geometry")
    report "$row" help "$([ "$h" = "$height" ] && echo 1 || echo 0)" \
        "\"$title\" shown ${w}x${h} (designed outer height $height), frame at $(cut -d, -f1,2 <<<"$geometry")"
    # Closed by Escape, as its close button closes it.
    xdotool key Escape
    sleep 0.5
}

# nested_check ROW DESKTOP COMPOSITOR: the box over the main window and Enter reaching it
# after a click on the blocked main window, on a nested compositor.
nested_check() {
    local row=$1 desktop=$2 compositor=$3 bx by bw bh last="" now
    start_program "$desktop"
    # Until the board shows and stands still.
    for _ in $(seq 100); do
        [ "$compositor" = gnome-shell ] && shell_overview_hidden
        shot "$session/main.png"
        now=$(board_of "$session/main.png")
        [ -n "$now" ] && [ "$now" = "$last" ] && break
        last=$now
        sleep 0.2
    done
    if [ -z "$now" ]; then
        report "$row" start 0 "no main window on the nested $compositor: $(head -c 300 "$session/program.out")"
        return
    fi
    read -r bx by bw bh <<<"$now"
    # The board stands 49 pixels below the client area's top, below the menu
    # bar and the toolbar, as wide as it and down to its bottom.
    local cx=$bx cy=$((by - 49)) cw=$bw ch=$((bh + 49))
    # The main window with its frame, whatever a compositor or Qt draws: a
    # title bar above the client area, thin borders around it.
    local mx=$((cx - 12)) my=$((cy - 50)) mx2=$((cx + cw + 12)) my2=$((cy + ch + 12))

    # The chip-count panel (clMoneyGreen) opened by its toolbar button; once
    # more where a shell's first click after the start went to its own
    # banner.
    local panel=0
    for _ in 1 2 3; do
        click_at $((cx + counts_button[0])) $((cy + counts_button[1]))
        for _ in $(seq 10); do
            sleep 0.2
            shot "$session/panel.png"
            panel=$(convert "$session/panel.png" -fill black +opaque 'rgb(192,220,192)' -fill white \
                -opaque 'rgb(192,220,192)' -format '%[fx:int(mean*w*h)]' info: 2>/dev/null)
            [ "${panel:-0}" -gt 2000 ] && break 2
        done
    done
    click_at $((cx + count1_edit[0])) $((cy + count1_edit[1]))
    xdotool key ctrl+a
    xdotool type abc
    xdotool mousemove --sync $((cx + counts_ok[0])) $((cy + counts_ok[1]))
    sleep 0.5
    shot "$session/before.png"
    xdotool click 1
    local x y w h count=0
    for _ in $(seq 50); do
        sleep 0.2
        shot "$session/box.png"
        read -r x y w h count < <(changed "$session/before.png" "$session/box.png")
        # A box is some thousands of pixels.
        [ "${count:-0}" -gt 5000 ] && break
    done
    cp "$session/box.png" "$shots/$row.png"
    if [ "${count:-0}" -le 5000 ]; then
        report "$row" box 0 "the box \"Ошибка\" did not show"
        return
    fi
    # What changed is the box and the main window's own look as it loses
    # the focus: all of it over the main window when the box stands there.
    # Weston's desktop shell puts every new window at a random place of the
    # output, a dialog with a parent too, and has no protocol to ask for
    # another.
    if [ "$compositor" = weston ]; then
        note "$row" box "weston places windows at random: what the box changed, ${w}x${h} at $x,$y; the main window $((mx2 - mx))x$((my2 - my)) at $mx,$my"
    elif [ "$x" -ge $mx ] && [ "$y" -ge $my ] && [ $((x + w)) -le $mx2 ] && [ $((y + h)) -le $my2 ]; then
        report "$row" box 1 "what the box changed, ${w}x${h} at $x,$y, lies over the main window $((mx2 - mx))x$((my2 - my)) at $mx,$my"
    else
        report "$row" box 0 "what the box changed, ${w}x${h} at $x,$y, reaches beyond the main window $((mx2 - mx))x$((my2 - my)) at $mx,$my"
    fi

    local frames
    frames=$(windows_of "$compositor")
    if [ -n "$frames" ]; then
        frame_check "$row" "box frame" "$(grep -a '^ *Зуфра|' <<<"$frames" | head -n1 | cut -d'|' -f2)" \
            "$(grep -a '^Ошибка|' <<<"$frames" | head -n1 | cut -d'|' -f2)"
    fi

    # A click on the blocked main window's board, then Enter: the box goes,
    # and where it stood the screen is no longer what it was with the box.
    click_at $((cx + board[0])) $((cy + board[1]))
    sleep 0.5
    xdotool key Return
    local gone=0 left
    for _ in $(seq 25); do
        sleep 0.2
        shot "$session/after.png"
        left=$(compare -metric AE "$session/box.png" "$session/after.png" null: 2>&1 | cut -d' ' -f1)
        [[ $left =~ ^[0-9]+$ ]] && [ "$left" -gt 5000 ] && { gone=1; break; }
    done
    cp "$session/after.png" "$shots/$row-after.png"
    report "$row" keys "$gone" "$([ $gone = 1 ] && echo "Enter closed the box after a click on the main window" || echo "Enter after a click on the main window did not reach the box")"

    [ -n "$(windows_of "$compositor")" ] || return 0
    help_frame_check "$row" "$compositor" rules "об игре" 520 $cx $cy
    help_frame_check "$row" "$compositor" about "о программе" 230 $cx $cy
    help_frame_check "$row" "$compositor" rules "о программе" 520 $cx $cy
    [ "$compositor" = gnome-shell ] && second_start_check "$row" "$desktop"
}

# second_start_check ROW DESKTOP: on GNOME Shell, another program's window has
# the focus, and the game is started again in its folder with a token that the
# shell makes for a launch, as its own launcher does: the running game comes
# forward with the focus, and the second start ends quietly.
second_start_check() {
    local row=$1 desktop=$2 other token status
    WAYLAND_DISPLAY=$WAYLAND_DISPLAY weston-terminal >/dev/null 2>&1 &
    other=$!
    session_pids+=("$other")
    pids+=("$other")
    wait_for 5 other_focused
    token=$(shell_eval 'global.create_app_launch_context(global.display.get_current_time_roundtrip(), -1).get_startup_notify_id(imports.gi.Gio.AppInfo.create_from_commandline("zufra", "zufra", 0), [])')
    (
        cd "$folder" || exit 1
        if [ "$desktop" = - ]; then unset XDG_CURRENT_DESKTOP; else export XDG_CURRENT_DESKTOP=$desktop; fi
        unset DISPLAY
        XDG_ACTIVATION_TOKEN=$token QT_QPA_PLATFORM=wayland timeout 20 "$program"
    ) >"$session/second.out" 2>&1
    status=$?
    local focused=0
    wait_for 3 game_focused && focused=1
    if [ $status = 0 ] && [ $focused = 1 ]; then
        report "$row" second 1 "a second start with the launcher's token ended quietly, the running game came forward with the focus"
    else
        report "$row" second 0 "a second start with the launcher's token ended with $status, the running game $([ $focused = 1 ] && echo "has" || echo "has not") the focus: $(tr '\n' ' ' <"$session/second.out" | head -c 200); windows: $(windows_of gnome-shell | tr '\n' ' ')"
    fi
    kill "$other" 2>/dev/null
}

# wayland_row ROW DESKTOP COMPOSITOR REFERENCE
wayland_row() {
    local row=$1 desktop=$2 compositor=$3 reference=$4
    new_session
    start_wayland "$compositor"
    if [ ! -S "$session/$WAYLAND_DISPLAY" ]; then
        report "$row" start 0 "the compositor did not start: $(tail -c 300 "$session/compositor.log")"
        end_session
        return
    fi
    start_program "$desktop"
    # The one wait by time: a headless Wayland compositor shows no client
    # its windows, so nothing here can watch for the game's first showing.
    sleep 3
    if ! kill -0 "$game" 2>/dev/null; then
        report "$row" start 0 "the program ended at start: $(head -c 300 "$session/program.out")"
        end_session
        return
    fi
    if [ "$compositor" = weston ] && command -v weston-screenshooter >/dev/null; then
        (cd "$shots" && timeout 10 weston-screenshooter >/dev/null 2>&1 &&
            mv -f "$(ls -t wayland-screenshot-*.png | head -n1)" "$row-headless.png") || true
    fi
    if [ "$compositor" = kwin_wayland ]; then
        timeout 20 "$here/kwinshot.py" "$shots/$row-headless.png" >/dev/null 2>&1 || true
    fi
    lost_check "$row" "$reference"
    end_session

    new_session
    start_nested "$compositor"
    if [ ! -S "$session/$WAYLAND_DISPLAY" ]; then
        report "$row" start 0 "the nested compositor did not start: $(tail -c 300 "$session/compositor.log")"
    else
        nested_check "$row" "$desktop" "$compositor"
    fi
    end_session
}

installed() {
    command -v "$1" >/dev/null
}

selected() {
    [ ${#wanted[@]} -eq 0 ] && return 0
    local name
    for name in "${wanted[@]}"; do [ "$name" = "$1" ] && return 0; done
    return 1
}
wanted=("$@")

# The files a close writes, for the Wayland rows, where nothing can ask for
# a close: those of the first X11 row that closed.
close_reference=""
reference=""
ran=0
for line in "${rows[@]}"; do
    read -r name display desktop compositor <<<"$line"
    selected "$name" || continue
    if ! installed "$compositor"; then
        echo "SKIP $name: $compositor is not installed"
        continue
    fi
    ran=$((ran + 1))
    if [ "$display" = x11 ]; then
        x11_row "$name" "$desktop" "$compositor"
        [ -z "$close_reference" ] && [ -s "$reference/pdsk.txt" ] &&
            close_reference=$home/reference && mkdir -p "$close_reference" &&
            cp "$reference"/*.txt "$close_reference"/
    else
        if [ -z "$close_reference" ]; then
            # No X11 row ran: a close under a bare X server.
            new_session
            start_x11 openbox
            start_program -
            main=$(find_window " Зуфра" 20)
            [ -n "$main" ] && settle "$main" && wmctrl -i -c "$main"
            wait_for 10 process_gone "$game"
            close_reference=$home/reference
            mkdir -p "$close_reference"
            cp "$folder"/*.txt "$close_reference"/ 2>/dev/null || true
            end_session
        fi
        wayland_row "$name" "$desktop" "$compositor" "$close_reference"
    fi
done

echo
printf '%s\n' "${results[@]}"
echo "desktops: $passed passed, $failed failed"
[ $ran -eq 0 ] && exit 77
[ $failed -eq 0 ]
