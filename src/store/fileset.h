#pragma once

#include <array>
#include <optional>
#include <string>
#include <sys/types.h>

namespace zufra {

// The three knowledge files of the current folder are saved as one set. A
// save first puts the new bytes of all three into a journal in the player's
// own state folder ($XDG_STATE_HOME/zufra, else ~/.local/state/zufra), one
// journal per game folder, named after the folder's device and inode. Once
// the journal is on disk (written, flushed, renamed into place, its folder
// flushed) the new set is safe, and each file is written over in place. The
// next start puts a journal it finds into the files again, which changes
// nothing where the save went through, and finishes a save that a kill or a
// power cut stopped halfway.
//
// Nothing in the game's folder is ever read as a journal, and the journal
// names no path to write to, only which of the three fixed files each block
// of bytes is for.

// The new bytes of the files to save, by their place in kKnowledgeFiles; a
// file without bytes is left as it is.
using SetBytes = std::array<std::optional<std::string>, 3>;

enum class SaveKind {
    // After a position learned: the journal is the durable copy and stays,
    // the files are written but not flushed.
    Learned,
    // At an end or a restore: the files are flushed and the journal goes, so
    // that nothing of it is ever put over a later hand edit of the files.
    Final,
};

// Saves the set. Throws Error("Cannot create file <name>") naming the first
// file that cannot be written; where that is known before the journal is in
// place (the usual case: a file that cannot be opened or has no room), no
// file has changed.
void SaveSet(const SetBytes &files, SaveKind kind);

// What the start found of an earlier save.
struct SetRecovery {
    enum class Notice {
        None,
        // A journal for this folder is torn, not a regular file, or not the
        // player's: it was neither used nor removed.
        JournalLeftAlone,
        // No state folder of the player's can be used: the files are saved
        // one after another in place, and a cut between two can mix them.
        CannotKeepWhole,
    };
    Notice notice = Notice::None;
    std::string where; // the journal left alone, or the state folder wanted
    // Bytes of a whole journal that could not be put into their file now:
    // they are the newest set and are read from here. The journal stays.
    SetBytes unapplied;
};

// Puts a whole journal of this folder into the files.
SetRecovery RecoverSet();

// The start's one sentence about a notice; empty for None.
std::string NoticeText(const SetRecovery &recovery);

// Opens name in the current folder as open(2) would, but in a sticky folder
// follows a link only where the kernel's protected_symlinks rule would: the
// link is the user's own or the folder owner's. Every open of the files goes
// through here, so that another user's link in a shared folder leads nowhere.
int OpenInFolder(const char *name, int flags, mode_t mode = 0);

} // namespace zufra
