#pragma once

// One copy of the program to a working folder. Two copies in one folder would
// each save their own lists over the other's at close, and the first to close
// would lose its whole run; so the first copy holds a lock on the folder
// itself, and a second one started there learns of it and leaves the files
// alone. A lock on the folder (flock) adds no file beside the three knowledge
// files and goes with the process however it ends, also by a kill.
//
// A folder that its user may write and search but not read (mode 0333) cannot
// be opened, and some file systems know no flock; so the copy also holds a
// name of the folder, an abstract local socket named after the folder's device
// and inode, which goes with the process as well and leaves no file. Either
// lock held by another copy keeps this one out, so a folder whose mode changes
// between two starts is still held.
class FolderLock {
public:
    enum class State {
        Held,          // this copy holds the current folder
        HeldElsewhere, // another copy holds it
        Unavailable,   // neither the folder nor its name could be locked
    };

    // Tries to lock the current working folder.
    FolderLock();
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    State state() const { return m_state; }
    // Whether the folder could be opened: a folder that cannot be opened
    // cannot be flushed either, so what is written there is not safe from a
    // power cut.
    bool folderOpened() const { return m_folderOpened; }

private:
    State lockFolder();
    State lockByName();

    int m_folder = -1;
    int m_name = -1;
    bool m_folderOpened = false;
    State m_state = State::Unavailable;
};
