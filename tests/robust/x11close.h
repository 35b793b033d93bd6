#pragma once

// Requests to the program's windows as a window manager sends them. Apart
// from the Qt code, since Xlib's names clash with Qt's.

// The close request that a window manager sends when its close box is
// clicked: a WM_PROTOCOLS client message with WM_DELETE_WINDOW.
bool sendCloseRequest(const char *display, unsigned long window);

// Waits until the program of window has handled every input event that the
// X server gave it before this call, or milliseconds have passed; false then.
// A window manager's ping (_NET_WM_PING) is answered by the program's event
// loop when it reads the message, which comes after the earlier input in the
// same stream; Qt delivers that input to the widgets later in the same turn
// of its loop, so a second ping, sent once the first is answered, is read in
// a later turn, after the handlers of that input have run (or a modal box of
// theirs has started an event loop of its own). Only a program that loses
// the processor between its first answer and the end of that turn, for as
// long as the answer takes to come here and the second ping to go back,
// could read the second ping in the same turn.
bool waitUntilHandled(const char *display, unsigned long window, int milliseconds);
