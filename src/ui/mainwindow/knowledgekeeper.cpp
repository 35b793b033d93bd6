/*
 * Saves the game's knowledge lists, reports what went wrong and puts the initial knowledge back on
 * request. The saves go through SaveKnowledge with the kept outcome, and a success clears the mark
 * of a failed close. saveAtClose passes an exception on to its caller, while save turns it into a
 * text that saveQuietly and saveLearned build on.
 */
#include "ui/mainwindow/knowledgekeeper.h"

#include "core/error.h"
#include "store/textlist.h"
#include "ui/widgets/dialogs.h"

#include <QDir>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <optional>
#include <utility>

KnowledgeKeeper::KnowledgeKeeper(const zufra::KnowledgeOutcome &outcome)
    : m_losingTable(zufra::BuiltinLosingTable()), m_gameReport(zufra::BuiltinGameReport()),
      m_positionRecord(zufra::BuiltinPositionRecord()), m_outcome(outcome)
{}

void KnowledgeKeeper::saveAtClose()
{
    try {
        zufra::SaveKnowledge(lists(), m_outcome);
    } catch (...) {
        // The mark is set before the exception travels on; the next successful save or restore
        // clears it.
        m_closeFailed = true;
        throw;
    }
    saved();
}

std::optional<QString> KnowledgeKeeper::save(zufra::SaveKind kind)
{
    try {
        zufra::SaveKnowledge(lists(), m_outcome, kind);
    } catch (const std::exception &error) {
        return QString::fromStdString(error.what());
    }
    saved();
    return std::nullopt;
}

bool KnowledgeKeeper::saveQuietly()
{
    // An empty optional means success, hence the negation.
    return !save(zufra::SaveKind::Final);
}

void KnowledgeKeeper::saveLearned(Dialogs &dialogs)
{
    // Between two ends the journal is the durable copy: the files are not
    // flushed here, which keeps this save near the cost of one flushed file.
    const std::optional<QString> error = save(zufra::SaveKind::Learned);
    // exchange runs only on an error and returns the old flag, so the first failure shows the box
    // and later ones stay silent. A warning from learnedCannotBeKept counts as that first telling.
    if (error && !std::exchange(m_learnedFailureTold, true))
        dialogs.failureBox(*error);
}

std::optional<QString> KnowledgeKeeper::learnedCannotBeKept()
{
    // A file that exists may be rewritten in place; one that does not must
    // be made in the folder.
    bool writable = true;
    for (const char *name : zufra::kKnowledgeFiles) {
        struct stat st = {};
        // lstat does not follow links, so a link whose target is gone counts as present, and
        // access then fails on it.
        const char *path = ::lstat(name, &st) == 0 ? name : ".";
        writable = writable && ::access(path, W_OK) == 0;
    }
    if (writable)
        return std::nullopt;
    m_folderUnwritable = true;
    m_learnedFailureTold = true;
    return QStringLiteral("В папке %1 нельзя записать файлы игры. Проигрышные позиции, которые "
                          "игра выучит, в ней не сохранятся")
        .arg(QDir::toNativeSeparators(QDir::currentPath()));
}

void KnowledgeKeeper::restore(zufra::KnowledgeOutcome &outcome)
{
    // If this throws, the mark, the lists and outcome stay untouched.
    zufra::WriteInitialKnowledge();
    saved();
    zufra::Knowledge working = lists();
    zufra::LoadKnowledge(working, outcome);
}

bool KnowledgeKeeper::closeWithoutSaving(Dialogs &dialogs)
{
    return dialogs.question(unsavedQuestion(m_outcome));
}

QString KnowledgeKeeper::unsavedQuestion(const zufra::KnowledgeOutcome &outcome)
{
    QStringList files;
    for (std::size_t i = 0; i < zufra::kKnowledgeFiles.size(); ++i) {
        if (outcome.maySave(i))
            files << QString::fromLatin1(zufra::kKnowledgeFiles[i]);
    }
    // value(0) gives an empty string for an empty list. Files a, b and c become "a, b и c".
    QString named = files.value(0);
    if (files.size() > 1)
        named = files.mid(0, files.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" и ") +
                files.last();
    return (files.size() > 1 ? QStringLiteral("Не удалось сохранить файлы ")
                             : QStringLiteral("Не удалось сохранить файл ")) +
           named + QStringLiteral(".\nЗакрыть программу без сохранения?");
}

void KnowledgeKeeper::saved()
{
    m_closeFailed = false;
}
