#pragma once

#include "store/knowledge.h"

#include <QString>

#include <functional>
#include <optional>

class Dialogs;

// Keeps the window's knowledge lists on disk: saved at close as always, and
// also right after every position learned, so that a run that ends otherwise
// (a signal, a logout) has lost nothing of it.
//
// A save that fails leaves a copy of the lists behind for one last try when
// the process exits from under the window: Qt ends the program with exit()
// when the display goes away. That try uses the store alone, nothing of Qt.
// It is dropped once a later save goes through, when the user closes without
// saving, and when the keeper itself goes, at any ordinary end.
class KnowledgeKeeper {
public:
    // lists gives the working lists; outcome says which of them may be saved,
    // and is read at every save.
    KnowledgeKeeper(std::function<zufra::Knowledge()> lists,
                    const zufra::KnowledgeOutcome &outcome);
    ~KnowledgeKeeper();
    KnowledgeKeeper(const KnowledgeKeeper &) = delete;
    KnowledgeKeeper &operator=(const KnowledgeKeeper &) = delete;

    // The close's save: the store's Error passes on to the caller's box, and
    // the next close asks before it leaves anything behind (closeFailed).
    void saveAtClose();
    // The same save without a word: false when a file could not be written.
    bool saveQuietly();
    // The save of a position just learned. The first one of a run that fails
    // is told in the failure box, so that the player knows the table is not
    // on disk; later ones are not, and the close tries again and tells.
    void saveLearned(Dialogs &dialogs);

    // The restore (RestoreKnowledge), renewing outcome. Once the initial
    // copies are on disk, the files hold what the lists are about to: a
    // copy that an earlier failed save left for the exit must not be written
    // over them, and the close asks nothing more, even if the reading back
    // then fails. The store's Error passes on to the caller's box.
    void restore(zufra::KnowledgeOutcome &outcome);

    // A close has failed to save, and no save went through since.
    bool closeFailed() const { return m_closeFailed; }

    // Asked after a close that could not save: whether to close all the same.
    // On "Да" nothing is saved, now or at exit.
    bool closeWithoutSaving(Dialogs &dialogs);

    // The question of closeWithoutSaving, naming the files a save writes.
    static QString unsavedQuestion(const zufra::KnowledgeOutcome &outcome);

private:
    // A save that says nothing: the store's message when it failed.
    std::optional<QString> save(zufra::SaveKind kind);
    void saved();
    void failed();

    std::function<zufra::Knowledge()> m_lists;
    const zufra::KnowledgeOutcome &m_outcome;
    bool m_closeFailed = false;
    bool m_learnedFailureTold = false;
};
