#pragma once

class QDialog;

// How the program ends, owned in one place. The user ends it by closing the
// main window; a signal or the session's end asks for the end here instead.
// From then on no modal box opens, an open one closes as if cancelled, and
// every event loop returns, the main one too, also when it has not started
// yet: start-up asks requested() before it runs the main loop. What the end
// saves, main saves once the loops are gone.
class ProgramEnd {
public:
    static bool requested();
    // Closes the modal boxes and leaves every event loop; later calls do
    // nothing more.
    static void request();
    // Runs a modal box unless the end was asked for (then the box is not
    // shown, and the result is QDialog::Rejected).
    static int exec(QDialog &box);
};
