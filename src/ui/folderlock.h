#pragma once

// One copy of the program to a working folder. Two copies in one folder would
// each save their own lists over the other's at close, and the first to close
// would lose its whole run; so the first copy holds a lock on the folder
// itself, and a second one started there learns of it and leaves the files
// alone. A lock on the folder (flock) adds no file beside the three knowledge
// files and goes with the process however it ends, also by a kill.
class FolderLock {
public:
    enum class State {
        Held,          // this copy holds the current folder
        HeldElsewhere, // another copy holds it
        Unavailable,   // the folder cannot be opened or locked: no lock at all
    };

    // Tries to lock the current working folder.
    FolderLock();
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    State state() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};
