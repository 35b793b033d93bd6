#!/usr/bin/python3
# A picture of KWin's whole Wayland workspace through its ScreenShot2 D-Bus
# call (KWin started with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1), saved as
# PNG by ImageMagick. Usage: kwinshot.py OUTPUT.png
import os
import shutil
import subprocess
import sys
import threading

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
read_end, write_end = os.pipe()
# Read while KWin writes: the picture outgrows the pipe.
chunks = []


def drain():
    with os.fdopen(read_end, "rb") as pipe:
        while True:
            chunk = pipe.read(1 << 16)
            if not chunk:
                break
            chunks.append(chunk)


reader = threading.Thread(target=drain)
reader.start()
fds = Gio.UnixFDList.new()
index = fds.append(write_end)
os.close(write_end)
reply, _ = bus.call_with_unix_fd_list_sync(
    "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2",
    "CaptureWorkspace", GLib.Variant("(a{sv}h)", ({}, index)),
    GLib.VariantType("(a{sv})"), Gio.DBusCallFlags.NONE, 10000, fds, None)
del fds
reader.join(10)
data = b"".join(chunks)
meta = reply.unpack()[0]
width, height, stride = meta["width"], meta["height"], meta["stride"]
rows = b"".join(data[y * stride:y * stride + width * 4] for y in range(height))
# QImage's 32-bit formats lie in memory as B, G, R, A on this machine.
tool = ["magick"] if shutil.which("magick") else ["convert"]
subprocess.run(tool + ["-size", f"{width}x{height}", "-depth", "8", "bgra:-",
                sys.argv[1]], input=rows, check=True)
