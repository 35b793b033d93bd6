#pragma once

#include <QByteArray>
#include <QObject>

#include <array>
#include <functional>
#include <sys/types.h>

struct stat;

class QFileSystemWatcher;
class QLocalServer;
class QWidget;

// One copy of the program to a working folder. Two copies in one folder would
// each save their own lists over the other's at close, and the first to close
// would lose its whole run; so a second copy started there leaves the files
// to the first.
//
// Nothing that another user can take first may keep the player out, so the
// lock has two halves, each of which only the player, or someone who can
// write the player's files anyway, can hold:
// - The player's own copies meet in the player's runtime folder
//   ($XDG_RUNTIME_DIR, which must be the player's and 0700): a lock file and
//   a local socket there, both named after the folder's device and inode, so
//   that a bind mount of the folder names the same copy. The lock (flock)
//   goes with the process however it ends; the socket is how a later start
//   asks the running copy to come forward, which is what a menu launch
//   wants. No other user can create, bind or lock anything there.
// - Copies of other users are kept out by a write lock (an OFD lock, held by
//   the opening, taken without waiting) on each knowledge file that the
//   player can open for writing; only someone who can write that file can
//   hold one. A write lock found on a file is honoured only where its holder
//   could write the files anyway: in a sticky folder, where anyone may put a
//   file of their own, a lock on a file that is neither the player's nor the
//   folder owner's is not. A read lock, which anyone who may read the file
//   can hold, is never honoured. Files are opened without following a link
//   and without waiting, so that a link or a FIFO leads nowhere. A save puts
//   new files in place of the old ones, so the locks are taken again on
//   every change of the folder.
//
// In a folder with no knowledge file yet, another user's copy is not kept
// out until the first save has made the files. The game makes no file before
// that save, and nothing else in the folder could carry a lock that a mere
// reader of the folder could not fake (a folder opens for reading only, and
// anyone who may read it may lock it). The player's own copies are kept
// apart from the first start on.
//
// A FUSE or overlay folder, or a folder that an overlay shows elsewhere, may
// be the same files under another device and inode; there a copy started
// through the other path cannot be noticed, and the start says so.
class FolderLock : public QObject {
    Q_OBJECT

public:
    enum class State {
        Held,          // this copy keeps the current folder
        RaisedFirst,   // the player's copy keeps it, and was asked to come forward
        HeldElsewhere, // another copy keeps it, one of another user or one out of reach
        Unavailable,   // nothing could keep a second copy out
    };

    // What a start hands the running copy so that the desktop lets that copy
    // take the focus: the launcher's startup id (X11) and activation token
    // (Wayland). Read before the application object is made, which takes
    // them for itself.
    struct Activation {
        QByteArray startupId;
        QByteArray token;
    };
    static Activation activationOfThisStart();

    // Tries to lock the current working folder; a later start of the player's
    // own asks the running copy to come forward with activation.
    explicit FolderLock(const Activation &activation = {});
    ~FolderLock() override;

    State state() const { return m_state; }
    // Whether the folder could be opened: a folder that cannot be opened
    // cannot be flushed either, so what is written there is not safe from a
    // power cut.
    bool folderOpened() const { return m_folderOpened; }
    // Whether the same files may be reached through another view of the
    // folder, where a second copy could not be noticed.
    bool otherViewsPossible() const { return m_otherViews; }

    // Held: what to do when a later start of the player's asks this copy to
    // come forward.
    void onRaise(std::function<void(const Activation &)> raise) { m_raise = std::move(raise); }
    // Once the game is ending: a later start no longer asks this copy to come
    // forward, and takes the folder over as soon as this copy has gone.
    void stopAnswering();

private:
    struct KnowledgeFileLock {
        int fd = -1;
        dev_t device = 0;
        ino_t inode = 0;
    };

    enum class Own {
        Locked, // this copy is the player's one in the folder
        Taken,  // another copy of the player's is
        None,   // there is no runtime folder of the player's to meet in
    };
    Own lockOwnCopies(const struct stat &folder);
    enum class Answer {
        Raised,     // the running copy came forward
        Unanswered, // it holds the lock but did not answer
        Freed,      // it has ended meanwhile, and this copy holds the lock
    };
    Answer askToComeForward(const Activation &activation);
    void listen();
    // Locks what can be locked of the knowledge files as they now stand;
    // false when another copy holds one of them.
    bool lockKnowledgeFiles();
    void answer();

    State m_state = State::Unavailable;
    bool m_folderOpened = false;
    bool m_otherViews = false;
    uid_t m_folderOwner = 0;
    bool m_sticky = false;
    int m_ownLock = -1;
    QByteArray m_socketPath;
    QLocalServer *m_server = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    std::array<KnowledgeFileLock, 3> m_files;
    std::function<void(const Activation &)> m_raise;
};

// Brings window to the front and gives it the focus, as the desktop allows
// for a start that the user has just made.
void comeForward(QWidget &window, const FolderLock::Activation &activation);
