# Sourced by run.sh, test.sh and bench.sh: installs the Debian packages that
# are missing, and nothing when all are there.

zufra_ensure_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null)" != installed ]; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "error: need root or sudo to install: ${missing[*]}" >&2; return 1; }
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What ./run.sh needs.
ZUFRA_BUILD_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-qpa-plugins libgl-dev libfontconfig-dev
    # The call that asks the window manager to bring a running copy forward,
    # and the frame that an X11 window manager gives the help window, read
    # from the manager itself.
    libxcb1-dev
    # The boxes' word to GNOME's Wayland compositor that they are modal
    # dialogs of the main window, said on the surface that Qt made.
    libwayland-dev qt6-base-private-dev
    # The program's own font, and the system's default one that widgets
    # without a font of their own get: a fresh Debian 12 may have only
    # Liberation, whose Mono then becomes the default and paints otherwise.
    fonts-liberation2 fonts-dejavu-core
)

# What the full test run needs on top: the fuzzers (clang with its runtime), a
# real X display for the screenshot test (and xdotool to click on it), the
# packaging validators, the accessibility bus. Names without a version, so that
# each Debian release brings its own: libclang-rt-dev is the runtime of the
# release's default clang (14 on Debian 12, 19 on Debian 13).
ZUFRA_TEST_PACKAGES=(
    clang libclang-rt-dev
    xvfb xauth imagemagick xdotool
    # The close request that the real-program tests send, as a window
    # manager does, is built on Xlib; their session manager on libSM.
    libx11-dev libsm-dev libice-dev
    # Real session managers for the session tests: xsm, with the iceauth it
    # runs to let its clients in, and Xfce's, which runs headless.
    x11-session-utils x11-xserver-utils xfce4-session
    desktop-file-utils appstream dpkg-dev file
    # Debian's package checker, and a headless Wayland compositor with Qt's
    # Wayland plugin for the test of the game on Wayland.
    lintian
    weston qt6-wayland
    # The desktops' platform themes that the table of ends runs the game
    # under: GNOME's (Qt's GTK3 theme; ordinary installs have it, a
    # Recommends of Qt) and KDE's below, where Debian has one for Qt 6.
    qt6-gtk-platformtheme
    # The accessibility bus test: a private session bus, the AT-SPI bus and
    # its registry, a client, and keys typed into the X server.
    dbus-daemon
    dbus-x11
    libglib2.0-bin
    at-spi2-core
    python3-pyatspi
    # Orca, the screen reader, listening to whole games: speech through
    # speech-dispatcher and espeak-ng, a window manager to give the window
    # the focus.
    orca
    speech-dispatcher
    speech-dispatcher-espeak-ng
    openbox
    # The help window's place: the main window maximised through the window
    # manager, the frame read with xwininfo and xprop; and the system calls
    # of a program that waits under a box.
    wmctrl x11-utils strace
    # Power cuts on loop images of the file systems users have (losetup and
    # mount, and each file system's tools, which a bare system may lack), FAT
    # through FUSE where the kernel has no vfat, and a FUSE passthrough view.
    mount e2fsprogs xfsprogs btrfs-progs dosfstools fusefat bindfs
    # The format check of the sources.
    clang-format
    # The desktops people run, for the compositor table: GNOME's mutter with
    # Qt's GTK3 platform theme that GNOME's users have, KDE's KWin on X11 and
    # Wayland with its frames (Breeze), and a dark theme through qt6ct. GNOME
    # Shell itself, which tells a test where its windows stand.
    mutter gnome-shell qt6-gtk-platformtheme
    kwin-x11 kwin-wayland kwin-style-breeze
    qt6ct
)

# KDE's own platform theme for Qt 6 is plasma-integration from Debian 13 on;
# Debian 12's is for Qt 5 only, and there the game meets Qt's built-in theme
# for KDE.
if [ "$(. /etc/os-release 2>/dev/null; echo "${VERSION_ID%%.*}")" -ge 13 ] 2>/dev/null; then
    ZUFRA_TEST_PACKAGES+=(plasma-integration)
fi
