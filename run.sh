#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in the current folder,
# where it keeps its knowledge files.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/scripts/packages.sh"

zufra_ensure_packages "${ZUFRA_BUILD_PACKAGES[@]}"
cmake -S "$here" -B "$here/build" -G Ninja -Wno-dev -DZUFRA_WERROR=OFF >/dev/null
cmake --build "$here/build" --target zufra

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display to show the window on; try: xvfb-run -a $here/run.sh" >&2
    exit 1
fi
exec "$here/build/zufra"
