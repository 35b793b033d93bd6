// The main window's handlers and its knowledge lists, timed on the offscreen
// platform. Every handler is timed together with the events it leaves posted
// (the repaint), since a user waits for both: a handler is smooth when both
// fit in one frame of 16 ms.
//
// Rows: counts 4, 5, 6 ("4_5_6") and 2,147,483,647 in each row ("max_int");
// the hint panel opened over a table of 100,000 lines; the knowledge files
// with 100,000 lines each in the table and the report, loaded into and saved
// from the window's own lists, next to a raw read and write of the same bytes;
// a table with one line of 1 MB or 50 MB, shown and typed into.
#include "knowledgefiles.h"
#include "store/cp1251.h"
#include "store/knowledge.h"
#include "store/textlist.h"
#include "ui/help/spravka.h"
#include "ui/mainwindow/form1.h"
#include "ui/mainwindow/knowledgekeeper.h"
#include "ui/widgets/dialogs.h"
#include "ui/widgets/listmemo.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kLines = 100000;

// The dialogs answered by nobody: no handler here should raise one.
class SilentDialogs : public Dialogs {
public:
    void failureBox(const QString &message) override
    {
        qWarning("failure box: %s", qPrintable(message));
    }
    void messageDlg(const QString &, Kind, const std::function<void()> &closing = {}) override
    {
        if (closing)
            closing();
    }
    QString inputBox(const QString &, const QString &, const QString &defaultText) override
    {
        return defaultText;
    }
    void showMessage(const QString &) override {}
    bool question(const QString &) override { return false; }
};

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
    int paints = 0;
};

bool writeRaw(const char *name, const std::string &bytes, bool sync)
{
    const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    if (sync)
        ok = ::fsync(fd) == 0 && ok;
    return ::close(fd) == 0 && ok;
}

std::string readRaw(const char *name)
{
    std::string bytes;
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
}

// Runs what the handler left posted. A shown widget asks for its repaint only
// while its show is processed, so the paint comes a round later.
void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// The window as the program builds it, shown, in a folder of its own.
class Bench {
public:
    Bench()
    {
        QDir::setCurrent(m_folder.path());
        m_obigr.setAttribute(Qt::WA_QuitOnClose, false);
        form.setHelpWindow(&m_obigr);
        form.show();
        for (int i = 0; i < 20; ++i)
            settle();
        form.Memo1->viewport()->installEventFilter(&memoPaints);

        const std::vector<std::string> table = benchfiles::tableRows(kLines);
        const std::vector<std::string> report = benchfiles::reportLines(kLines);
        bytes[0] = zufra::FormatTextList(table);
        bytes[1] = zufra::FormatTextList(report);
        bytes[2] = zufra::FormatTextList(zufra::BuiltinPositionRecord());
        tableList = table;
    }
    ~Bench() { QDir::setCurrent(QDir::tempPath()); }

    void writeKnowledgeFiles()
    {
        for (int i = 0; i < 3; ++i)
            writeRaw(kFiles[i], bytes[i], false);
    }

    // The three files' bytes together, what a load or a save handles.
    std::int64_t filesSize() const
    {
        return std::int64_t(bytes[0].size() + bytes[1].size() + bytes[2].size());
    }

    static constexpr auto kFiles = zufra::kKnowledgeFiles;

private:
    QTemporaryDir m_folder;
    SilentDialogs m_dialogs;

public:
    TForm1 form{m_dialogs};
    PaintCounter memoPaints;
    std::string bytes[3]; // the knowledge files as written
    std::vector<std::string> tableList;

private:
    Tobigr m_obigr;
};

std::unique_ptr<Bench> g_bench;

Bench &bench()
{
    if (!g_bench)
        g_bench = std::make_unique<Bench>();
    return *g_bench;
}

struct Counts {
    const char *name;
    const char *rows[3];
};
constexpr Counts kCounts[] = {{"4_5_6", {"4", "5", "6"}},
                              {"max_int", {"2147483647", "2147483647", "2147483647"}}};

// A game started with the counts, so that the rows are drawn with them.
void setCounts(const Counts &counts)
{
    TForm1 &form = bench().form;
    form.Editncol1->setText(counts.rows[0]);
    form.Editncol2->setText(counts.rows[1]);
    form.Editncol3->setText(counts.rows[2]);
    form.ToolButton1->click(); // "игра", StartGame
    settle();
}

void StartGame(benchmark::State &state, Counts counts)
{
    setCounts(counts);
    TForm1 &form = bench().form;
    for (auto _ : state) {
        form.ToolButton1->click(); // "игра", StartGame
        settle();
    }
}

void PaintRows(benchmark::State &state, Counts counts)
{
    setCounts(counts);
    TForm1 &form = bench().form;
    for (auto _ : state) {
        form.PaintRows(true);
        form.PaintRows(false);
        settle();
    }
}

void ClearBoard(benchmark::State &state, Counts counts)
{
    setCounts(counts);
    TForm1 &form = bench().form;
    for (auto _ : state) {
        form.ClearBoard();
        settle();
    }
}

// The hint panel opened again, its memos shown before with 100,000 lines:
// the panel shown and Memo1 painted.
void HintPanelOpen(benchmark::State &state)
{
    Bench &b = bench();
    TForm1 &form = b.form;
    form.knowledge().LosingTable.assign(b.tableList);
    form.ToolButton6->click();
    settle();
    int paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form.SvButton4->click();
        settle();
        const int before = b.memoPaints.paints;
        state.ResumeTiming();

        form.ToolButton6->click();
        settle();

        state.PauseTiming();
        paints += b.memoPaints.paints - before;
        state.ResumeTiming();
    }
    form.SvButton4->click();
    settle();
    if (paints < state.iterations())
        state.SkipWithError("Memo1 was not painted at every opening");
}

// A window of its own, built and shown as at start-up in the bench's folder,
// so that it loads whatever knowledge files lie there.
class FreshWindow {
public:
    FreshWindow()
    {
        m_obigr.setAttribute(Qt::WA_QuitOnClose, false);
        form.setHelpWindow(&m_obigr);
        form.show();
        for (int i = 0; i < 5; ++i)
            settle();
    }

private:
    SilentDialogs m_dialogs;

public:
    TForm1 form{m_dialogs};

private:
    Tobigr m_obigr;
};

// As FormShow loads them: into the lists of a window whose hint panel was
// never shown.
void LoadKnowledge(benchmark::State &state)
{
    Bench &b = bench();
    b.writeKnowledgeFiles();
    FreshWindow window;
    zufra::Knowledge lists = window.form.knowledge();
    for (auto _ : state)
        zufra::LoadKnowledge(lists);
    if (lists.LosingTable.count() != kLines || lists.GameReport.count() != kLines)
        state.SkipWithError("the files were not loaded");
    state.SetBytesProcessed(state.iterations() * b.filesSize());
}

void SaveKnowledge(benchmark::State &state)
{
    Bench &b = bench();
    b.writeKnowledgeFiles();
    zufra::Knowledge lists = b.form.knowledge();
    zufra::LoadKnowledge(lists);
    for (auto _ : state)
        zufra::SaveKnowledge(lists);
    if (readRaw(zufra::kGameReportFile) != b.bytes[1])
        state.SkipWithError("the report was not written back as loaded");
    state.SetBytesProcessed(state.iterations() * b.filesSize());
}

// The three files written and flushed as they stand, for comparison.
void RawWriteFsync(benchmark::State &state)
{
    Bench &b = bench();
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i)
            writeRaw(Bench::kFiles[i], b.bytes[i], true);
    }
    state.SetBytesProcessed(state.iterations() * b.filesSize());
}

// The hint panel's first showing after a start-up with files of the given
// length: the two memos, never shown before, show their lists and are
// painted.
void HintPanelFirstShow(benchmark::State &state)
{
    const int lines = static_cast<int>(state.range(0));
    bench();
    // A run for the peak memory takes files written by another process, as a
    // player's are, so as not to count the lists that writing them took.
    if (const char *given = std::getenv("ZUFRA_BENCH_FILES")) {
        for (const char *name : zufra::kKnowledgeFiles)
            QFile::copy(QDir(QString::fromLocal8Bit(given)).filePath(QLatin1String(name)),
                        QLatin1String(name));
    } else {
        benchfiles::writeKnowledgeFiles(lines);
    }
    int paints = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<FreshWindow>();
        if (window->form.knowledge().LosingTable.count() != lines)
            state.SkipWithError("the files were not loaded");
        PaintCounter memoPaints;
        window->form.Memo1->viewport()->installEventFilter(&memoPaints);
        state.ResumeTiming();

        window->form.ToolButton6->click();
        settle();

        state.PauseTiming();
        paints += memoPaints.paints > 0 ? 1 : 0;
        window.reset();
        state.ResumeTiming();
    }
    if (paints < state.iterations())
        state.SkipWithError("Memo1 was not painted at every first showing");
}

// The close of a window whose lists were never shown: written straight from
// the core's lists.
void SaveKnowledgeNeverShown(benchmark::State &state)
{
    Bench &b = bench();
    b.writeKnowledgeFiles();
    FreshWindow window;
    const zufra::Knowledge lists = window.form.knowledge();
    if (lists.LosingTable.count() != kLines)
        state.SkipWithError("the files were not loaded");
    for (auto _ : state)
        zufra::SaveKnowledge(lists);
    if (readRaw(zufra::kGameReportFile) != b.bytes[1])
        state.SkipWithError("the report was not written back as loaded");
    state.SetBytesProcessed(state.iterations() * b.filesSize());
}

// A folder whose table holds, between the built-in rows and one more, a
// line of the given length in Windows-1251: the report's words over and over,
// as a file that a crash or a stray write has run together. The bench keeps
// no copy of the line, so that the peak memory of a run is the window's.
class LongLineFolder {
public:
    explicit LongLineFolder(std::size_t bytes) : m_bytes(bytes)
    {
        QDir::setCurrent(m_folder.path());
        std::FILE *table = std::fopen(zufra::kLosingTableFile, "wb");
        const std::string head = zufra::FormatTextList(zufra::BuiltinLosingTable());
        std::fwrite(head.data(), 1, head.size(), table);
        std::string chunk;
        while (chunk.size() < 65536)
            chunk += m_words;
        for (std::size_t left = bytes; left > 0;) {
            const std::size_t part = std::min(left, chunk.size() - chunk.size() % m_words.size());
            std::fwrite(chunk.data(), 1, part, table);
            left -= part;
        }
        const std::string tail =
            "\r\n" + zufra::FormatTextList({zufra::LosingTableRow("9", "0", "6", "6")});
        std::fwrite(tail.data(), 1, tail.size(), table);
        std::fclose(table);
        writeRaw(zufra::kGameReportFile, zufra::FormatTextList(zufra::BuiltinGameReport()), false);
        writeRaw(zufra::kPositionRecordFile, zufra::FormatTextList(zufra::BuiltinPositionRecord()),
                 false);
    }
    ~LongLineFolder() { QDir::setCurrent(QDir::tempPath()); }

    static constexpr int kLongLine = 10; // its index in the table

    // Whether a line read from the window is the long line, whole.
    bool isTheLongLine(std::string_view line) const
    {
        const std::string words = zufra::Cp1251ToUtf8(m_words);
        const std::size_t copies = m_bytes / m_words.size();
        const std::string end = zufra::Cp1251ToUtf8(m_words.substr(0, m_bytes % m_words.size()));
        if (line.size() != copies * words.size() + end.size())
            return false;
        for (std::size_t i = 0; i < copies; ++i) {
            if (line.compare(i * words.size(), words.size(), words) != 0)
                return false;
        }
        return line.compare(copies * words.size(), end.size(), end) == 0;
    }

private:
    QTemporaryDir m_folder;
    std::size_t m_bytes;
    const std::string m_words = zufra::Utf8ToCp1251("Позицию №8 выиграл Тоу ");
};

// A start-up with that table, up to the hint panel painted with it: the
// window built, the files loaded, "подсказка" pressed.
void HintPanelLongLine(benchmark::State &state)
{
    LongLineFolder folder(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto window = std::make_unique<FreshWindow>();
        window->form.ToolButton6->click();
        settle();

        state.PauseTiming();
        if (!folder.isTheLongLine(
                window->form.keeper().losingTable().at(LongLineFolder::kLongLine)))
            state.SkipWithError("the long line did not come whole into the window");
        window.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A key typed into the table, at the start of the long line, with the
// repaint: a letter, then Backspace, one key an iteration.
void KeyInHintPanel(benchmark::State &state)
{
    LongLineFolder folder(static_cast<std::size_t>(state.range(0)));
    FreshWindow window;
    TForm1 &form = window.form;
    form.ToolButton6->click();
    settle();
    ListMemo *memo = form.Memo1;
    memo->setFocus();
    memo->setCaret({LongLineFolder::kLongLine, 0});
    memo->ensureCaretVisible();
    settle();
    bool letter = true;
    for (auto _ : state) {
        const Qt::Key key = letter ? Qt::Key_X : Qt::Key_Backspace;
        const QString text = letter ? QStringLiteral("x") : QStringLiteral("\b");
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(memo, &press);
        QApplication::sendEvent(memo, &release);
        settle();
        letter = !letter;
    }
    if (!folder.isTheLongLine(form.keeper().losingTable().at(LongLineFolder::kLongLine)))
        state.SkipWithError("the long line lost its rest");
}

// A line broken and joined again in the middle of the table, as a user
// types Enter and then Backspace: both keys an iteration, with the repaint.
void EnterInTable(benchmark::State &state)
{
    Bench &b = bench();
    b.writeKnowledgeFiles();
    FreshWindow window;
    TForm1 &form = window.form;
    form.ToolButton6->click();
    settle();
    ListMemo *memo = form.Memo1;
    memo->setFocus();
    memo->setCaret({kLines / 2, 0});
    memo->ensureCaretVisible();
    settle();
    int lines = 0;
    for (auto _ : state) {
        for (const auto &[key, text] : {std::pair{Qt::Key_Return, QStringLiteral("\r")},
                                        std::pair{Qt::Key_Backspace, QStringLiteral("\b")}}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
            QApplication::sendEvent(memo, &press);
            QApplication::sendEvent(memo, &release);
            settle();
            if (key == Qt::Key_Return)
                lines = form.knowledge().LosingTable.count();
        }
    }
    if (lines != kLines + 1 || form.knowledge().LosingTable.count() != kLines)
        state.SkipWithError("the table's lines are not the memo's");
}

void registerBenchmarks()
{
    using benchmark::RegisterBenchmark;
    std::vector<benchmark::internal::Benchmark *> all;
    for (const Counts &counts : kCounts) {
        const std::string suffix = std::string("/") + counts.name;
        all.push_back(RegisterBenchmark(("StartGame" + suffix).c_str(), StartGame, counts));
        all.push_back(RegisterBenchmark(("PaintRows" + suffix).c_str(), PaintRows, counts));
        all.push_back(RegisterBenchmark(("ClearBoard" + suffix).c_str(), ClearBoard, counts));
    }
    for (auto *b : all)
        b->Unit(benchmark::kMicrosecond);
    all.push_back(RegisterBenchmark("HintPanelOpen/100000", HintPanelOpen)
                      ->Unit(benchmark::kMillisecond)
                      ->Iterations(30));
    // A fixed count, for profiling: two runs under callgrind that differ only
    // in it give the instructions of one iteration.
    const char *fixedIterations = std::getenv("ZUFRA_BENCH_ITERATIONS");
    const auto fileBenchmark = [&](benchmark::internal::Benchmark *b) {
        b->Unit(benchmark::kMillisecond);
        if (!fixedIterations)
            b->MinTime(2.0); // a run takes milliseconds to a second
        all.push_back(b);
    };
    fileBenchmark(RegisterBenchmark("LoadKnowledge/100000", LoadKnowledge));
    fileBenchmark(RegisterBenchmark("SaveKnowledge/100000", SaveKnowledge));
    fileBenchmark(RegisterBenchmark("SaveKnowledgeNeverShown/100000", SaveKnowledgeNeverShown));
    fileBenchmark(RegisterBenchmark("RawWriteFsync/100000", RawWriteFsync));
    // Each iteration builds a window and loads the files untimed.
    for (const auto &[lines, iterations] : {std::pair{10000, 20}, {100000, 5}, {1000000, 3}}) {
        all.push_back(RegisterBenchmark("HintPanelFirstShow", HintPanelFirstShow)
                          ->Arg(lines)
                          ->Iterations(iterations)
                          ->Unit(benchmark::kMillisecond));
    }
    for (const int bytes : {1000000, 50000000}) {
        all.push_back(RegisterBenchmark("HintPanelLongLine", HintPanelLongLine)
                          ->Arg(bytes)
                          ->Iterations(bytes > 1000000 ? 1 : 5)
                          ->Unit(benchmark::kMillisecond));
        all.push_back(RegisterBenchmark("KeyInHintPanel", KeyInHintPanel)
                          ->Arg(bytes)
                          ->Iterations(40)
                          ->Unit(benchmark::kMillisecond));
    }
    all.push_back(RegisterBenchmark("EnterInTable/100000", EnterInTable)
                      ->Iterations(40)
                      ->Unit(benchmark::kMillisecond));
    for (auto *b : all)
        b->UseRealTime();
    if (fixedIterations) {
        for (auto *b : all)
            b->Iterations(std::atoi(fixedIterations));
    }
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QApplication application(qtArgc, argv);

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bench.reset(); // before the application goes
    return 0;
}
