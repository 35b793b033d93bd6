#pragma once

#include "store/knowledge.h"

#include <QString>

#include <optional>

class Dialogs;

// Owns the three knowledge lists, the program's values, and keeps them on
// disk: saved at close as always, and also right after every position
// learned, so that a run that ends otherwise (a signal, a logout, a lost
// display) has lost nothing of it. The hint panel's memos are views of the
// lists.
class KnowledgeKeeper {
public:
    // The lists start with their built-in contents; outcome says which of
    // them may be saved, and is read at every save.
    explicit KnowledgeKeeper(const zufra::KnowledgeOutcome &outcome);
    KnowledgeKeeper(const KnowledgeKeeper &) = delete;
    KnowledgeKeeper &operator=(const KnowledgeKeeper &) = delete;

    // The working lists, as the store and the learning take them.
    zufra::Knowledge lists() { return {m_losingTable, m_gameReport, m_positionRecord}; }
    zufra::StringList &losingTable() { return m_losingTable; }
    zufra::StringList &gameReport() { return m_gameReport; }
    zufra::StringList &positionRecord() { return m_positionRecord; }

    // The close's save: the store's Error passes on to the caller's box, and
    // the next close asks before it leaves anything behind (closeFailed).
    void saveAtClose();
    // The same save without a word: false when a file could not be written.
    bool saveQuietly();
    // The save of a position just learned. The first one of a run that fails
    // is told in the failure box, so that the player knows the table is not
    // on disk; later ones are not, and the close tries again and tells.
    void saveLearned(Dialogs &dialogs);

    // Where the files of the working folder cannot all be written, what
    // start-up tells of it, for the failure box: positions learned here
    // cannot be kept. Told then,
    // the failure of a learned position's save is not told again.
    std::optional<QString> learnedCannotBeKept();
    // Start-up found that the folder's files cannot all be written.
    bool folderUnwritable() const { return m_folderUnwritable; }

    // The restore (RestoreKnowledge), renewing outcome. Once the initial
    // copies are on disk, the files hold what the lists are about to, and
    // the close asks nothing more, even if the reading back then fails. The store's Error passes on
    // to the caller's box.
    void restore(zufra::KnowledgeOutcome &outcome);

    // A close has failed to save, and no save went through since.
    bool closeFailed() const { return m_closeFailed; }

    // Asked after a close that could not save: whether to close all the same.
    // On "Да" nothing is saved.
    bool closeWithoutSaving(Dialogs &dialogs);

    // The question of closeWithoutSaving, naming the files a save writes.
    static QString unsavedQuestion(const zufra::KnowledgeOutcome &outcome);

private:
    // A save that says nothing: the store's message when it failed.
    std::optional<QString> save(zufra::SaveKind kind);
    void saved();

    zufra::StringList m_losingTable;
    zufra::StringList m_gameReport;
    zufra::StringList m_positionRecord;
    const zufra::KnowledgeOutcome &m_outcome;
    bool m_closeFailed = false;
    bool m_learnedFailureTold = false;
    bool m_folderUnwritable = false;
};
