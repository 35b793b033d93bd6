#include "ui/mainwindow/knowledgekeeper.h"

#include "core/error.h"
#include "store/textlist.h"
#include "ui/widgets/dialogs.h"

#include <QStringList>

#include <cstdlib>
#include <exception>
#include <optional>
#include <utility>

namespace {

// The lists as the last failed save would have written them, for the try at
// exit; owner is the keeper that left them.
struct ExitSave {
    const KnowledgeKeeper *owner;
    zufra::StringList losingTable;
    zufra::StringList gameReport;
    zufra::StringList positionRecord;
    zufra::KnowledgeOutcome outcome;
};

std::optional<ExitSave> &pendingExitSave()
{
    static std::optional<ExitSave> pending;
    return pending;
}

// Runs from exit(), also the one Qt calls when the display connection breaks:
// the event loop, the widgets and the display may all be gone by now.
void saveAtExit()
{
    std::optional<ExitSave> &pending = pendingExitSave();
    if (!pending)
        return;
    zufra::Knowledge lists{pending->losingTable, pending->gameReport, pending->positionRecord};
    try {
        zufra::SaveKnowledge(lists, pending->outcome);
    } catch (const std::exception &) {
        // Nobody is left to tell.
    }
    pending.reset();
}

void armExitSave(ExitSave save)
{
    // The pending copy is made before the handler is registered, so the
    // handler runs before the copy is destroyed.
    std::optional<ExitSave> &pending = pendingExitSave();
    static const bool registered = std::atexit(saveAtExit) == 0;
    if (registered)
        pending = std::move(save);
}

void disarmExitSave(const KnowledgeKeeper *owner)
{
    std::optional<ExitSave> &pending = pendingExitSave();
    if (pending && pending->owner == owner)
        pending.reset();
}

} // namespace

KnowledgeKeeper::KnowledgeKeeper(std::function<zufra::Knowledge()> lists,
                                 const zufra::KnowledgeOutcome &outcome)
    : m_lists(std::move(lists)), m_outcome(outcome)
{}

KnowledgeKeeper::~KnowledgeKeeper()
{
    disarmExitSave(this);
}

void KnowledgeKeeper::saveAtClose()
{
    try {
        zufra::SaveKnowledge(m_lists(), m_outcome);
    } catch (...) {
        failed();
        m_closeFailed = true;
        throw;
    }
    saved();
}

std::optional<QString> KnowledgeKeeper::save(zufra::SaveKind kind)
{
    try {
        zufra::SaveKnowledge(m_lists(), m_outcome, kind);
    } catch (const std::exception &error) {
        failed();
        return QString::fromStdString(error.what());
    }
    saved();
    return std::nullopt;
}

bool KnowledgeKeeper::saveQuietly()
{
    return !save(zufra::SaveKind::Final);
}

void KnowledgeKeeper::saveLearned(Dialogs &dialogs)
{
    // Between two ends the journal is the durable copy: the files are not
    // flushed here, which keeps this save near the cost of one flushed file.
    const std::optional<QString> error = save(zufra::SaveKind::Learned);
    if (error && !std::exchange(m_learnedFailureTold, true))
        dialogs.failureBox(*error);
}

void KnowledgeKeeper::restore(zufra::KnowledgeOutcome &outcome)
{
    zufra::WriteInitialKnowledge();
    saved();
    zufra::Knowledge lists = m_lists();
    zufra::LoadKnowledge(lists, outcome);
}

bool KnowledgeKeeper::closeWithoutSaving(Dialogs &dialogs)
{
    if (!dialogs.question(unsavedQuestion(m_outcome)))
        return false;
    disarmExitSave(this);
    return true;
}

QString KnowledgeKeeper::unsavedQuestion(const zufra::KnowledgeOutcome &outcome)
{
    QStringList files;
    for (std::size_t i = 0; i < zufra::kKnowledgeFiles.size(); ++i) {
        if (outcome.maySave(i))
            files << QString::fromLatin1(zufra::kKnowledgeFiles[i]);
    }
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
    disarmExitSave(this);
}

void KnowledgeKeeper::failed()
{
    const zufra::Knowledge lists = m_lists();
    armExitSave({this, zufra::StringList(lists.LosingTable.lines()),
                 zufra::StringList(lists.GameReport.lines()),
                 zufra::StringList(lists.PositionRecord.lines()), m_outcome});
}
