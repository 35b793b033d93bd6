#pragma once

// Sends a window the close request that a window manager sends when its
// close box is clicked: a WM_PROTOCOLS client message with WM_DELETE_WINDOW.
// Apart from the Qt code, since Xlib's names clash with Qt's.
bool sendCloseRequest(const char *display, unsigned long window);
