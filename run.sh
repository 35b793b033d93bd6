#!/usr/bin/env bash
# Installs what is missing, builds the program alone, and starts the game in
# the current folder, where it keeps its knowledge files.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/scripts/packages.sh"

packages=("${ZUFRA_BUILD_PACKAGES[@]}")
display=yes
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # Without a display the game can still start on a virtual one, which
    # xvfb-run makes: the command below then works as printed.
    display=
    packages+=(xvfb xauth)
fi
zufra_ensure_packages "${packages[@]}"

# test.sh's first build, the same folder and the same settings: switching
# between the two builds nothing twice. The program and what an install of it
# holds (its icons, its manual page); the tests are left to test.sh.
(cd "$here" && cmake --preset default >/dev/null && cmake --build --preset default --target zufra zufra_icons zufra_docs)

if [ -z "$display" ]; then
    echo "run.sh: no display to show the window on; xvfb-run -a $here/run.sh starts the game on a virtual one" >&2
    exit 1
fi
exec "$here/build/zufra"
