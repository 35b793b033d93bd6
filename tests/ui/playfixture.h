#pragma once

// A main window for one test, in a fresh working folder, with its dialogs
// answered from a script; and the few ways a person plays it: clicks on the
// real widgets, typing, and reading the board.

#include "scripteddialogs.h"

#include "game/gamestate.h"
#include "game/turncycle.h"
#include "ui/assist/accessibility.h"
#include "ui/board/boardcanvas.h"
#include "ui/board/boardgeometry.h"
#include "ui/mainwindow/form1.h"
#include "ui/widgets/memo.h"
#include "ui/widgets/spinedit.h"
#include "ui/widgets/widgets.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace zufra {
// Printed by QCOMPARE when counts differ.
inline char *toString(const RowCounts &rows)
{
    return qstrdup(QByteArray::number(rows[1]) + ", " + QByteArray::number(rows[2]) + ", " +
                   QByteArray::number(rows[3]));
}
} // namespace zufra

class PlayFixture {
public:
    PlayFixture() : m_previousDir(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
        form = std::make_unique<TForm1>(dialogs);
        makeAccessible(*form);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the main window was not exposed");
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the main window did not become active");
    }

    ~PlayFixture()
    {
        form.reset();
        QDir::setCurrent(m_previousDir);
    }

    PlayFixture(const PlayFixture &) = delete;
    PlayFixture &operator=(const PlayFixture &) = delete;

    template <typename T> T *child(const char *name) const
    {
        T *widget = form->findChild<T *>(QString::fromLatin1(name));
        if (widget == nullptr)
            qFatal("no widget named %s", name);
        return widget;
    }

    // A click as a person makes it, at a point inside the widget's clickable
    // part (a radio button answers only on its indicator and text).
    void click(const char *name) const
    {
        QWidget *widget = child<QWidget>(name);
        if (qobject_cast<QRadioButton *>(widget) != nullptr)
            QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(6, widget->height() / 2));
        else
            QTest::mouseClick(widget, Qt::LeftButton);
    }

    // Replaces the text of a line edit (or the spin edit's) by typing it.
    // Cyrillic goes in as key events with text, since keyClicks takes ASCII
    // only.
    static void type(QWidget *widget, const QString &text)
    {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(widget, Qt::Key_Delete);
        for (const QChar ch : text) {
            if (ch.unicode() < 128)
                QTest::keyClicks(widget, QString(ch));
            else
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
        }
    }

    void typeCounts(const QString &row1, const QString &row2, const QString &row3) const
    {
        type(form->Editncol1, row1);
        type(form->Editncol2, row2);
        type(form->Editncol3, row3);
    }

    // The spin edit's own line edit, where a person types.
    QWidget *spinInput() const { return form->SpinEdit2; }

    // A human move through the mouse: row button, take box, "Брать", move
    // button. With enter, "Брать" is pressed by the Enter key in the take box.
    void takeChips(int row, int count, bool enter = false) const
    {
        click(row == 1 ? "P1" : row == 2 ? "P2" : "P3");
        type(spinInput(), QString::number(count));
        if (enter)
            QTest::keyClick(spinInput(), Qt::Key_Return);
        else
            click("BitBtn2");
        click("Button3");
    }

    zufra::TGameState &state() const { return form->State; }

    QStringList losingTable() const { return lines(form->knowledge().LosingTable); }
    QStringList gameReport() const { return lines(form->knowledge().GameReport); }
    QStringList positionRecord() const { return lines(form->knowledge().PositionRecord); }

    static QStringList lines(const zufra::StringList &list)
    {
        QStringList result;
        for (const std::string &line : list.lines())
            result << QString::fromStdString(line);
        return result;
    }

    // Within band, exactly the text drawn at at (nothing but background when
    // text is empty), drawn on a canvas of its own with the window's font.
    QImage expectedBand(const QRect &band, zufra::BoardPoint at, const QString &text) const
    {
        BoardCanvas expected;
        expected.resize(form->Canvas->size());
        expected.setCanvasFont(form->Canvas->canvasFont());
        expected.fillRect(0, 0, expected.width(), expected.height());
        if (!text.isEmpty())
            expected.textOut(at.x, at.y, text);
        return expected.snapshot().copy(band);
    }

    // What the board shows within band, read from it: nothing (an empty
    // text) when the band is all background; the text drawn at at when the
    // band shows exactly it; else what went wrong, with the texts drawn
    // there, so that a failed comparison prints it. onScreen: as the user
    // sees it, with the controls that lie over the board.
    QString shownOn(const QRect &band, zufra::BoardPoint at, bool onScreen = false) const
    {
        QImage have = form->Canvas->snapshot().copy(band);
        if (onScreen) {
            const QImage want = expectedBand(band, at, {});
            have = form->Canvas->grab(band).toImage().convertToFormat(want.format());
            have.setDevicePixelRatio(want.devicePixelRatio());
        }
        if (have == expectedBand(band, at, {}))
            return {};
        QString drawn;
        QStringList there;
        for (const BoardModel::Item &item : form->Canvas->model().items()) {
            if (!item.isText() || !item.cell.intersects(band))
                continue;
            if (item.at == QPoint(at.x, at.y))
                drawn = item.text;
            there << QStringLiteral("\"%1\" at %2,%3")
                         .arg(item.text)
                         .arg(item.at.x())
                         .arg(item.at.y());
        }
        if (!drawn.isNull() && have == expectedBand(band, at, drawn))
            return drawn;
        return QStringLiteral("pixels of no one text at %1,%2; drawn there: %3")
            .arg(at.x)
            .arg(at.y)
            .arg(there.isEmpty() ? QStringLiteral("no text") : there.join(QStringLiteral(", ")));
    }

    // The prompt line, the result line right of row 3's count, the
    // row-message line: each read across the whole width of the board.
    QRect promptBand() const { return {0, 152, form->Canvas->width(), 24}; }
    QRect resultBand() const { return {124, 128, form->Canvas->width() - 124, 24}; }
    QRect rowMessageBand() const { return {0, 176, form->Canvas->width(), 24}; }

    QString prompt() const { return shownOn(promptBand(), zufra::board::kPromptAt); }
    QString result() const { return shownOn(resultBand(), zufra::board::kResultAt); }
    // The request to enter counts, on the result line from x 130.
    QString request() const { return shownOn(resultBand(), zufra::board::kRequestAt); }
    QString rowMessage() const { return shownOn(rowMessageBand(), zufra::board::kRowMessageAt); }

    // A row's count as drawn at the left of its band, without the two blanks
    // that follow it ("4" for "4  ").
    QString count(int row) const
    {
        const int top = 56 + 24 * row;
        const QString shown = shownOn(QRect(50, top, 50, 16), {50, top});
        if (shown.isEmpty() || shown.endsWith(QStringLiteral("  ")))
            return shown.chopped(shown.isEmpty() ? 0 : 2);
        return shown + QStringLiteral(" (without the two blanks)");
    }

    // The number a player takes from rows in a winning move when there is one,
    // else one chip from the first row that has chips.
    static std::pair<int, int> goodMove(const zufra::RowCounts &rows)
    {
        const int sum = rows[1] ^ rows[2] ^ rows[3];
        for (int row = 1; row <= 3 && sum != 0; ++row)
            if ((rows[row] ^ sum) < rows[row])
                return {row, rows[row] - (rows[row] ^ sum)};
        for (int row = 1; row <= 3; ++row)
            if (rows[row] > 0)
                return {row, 1};
        return {0, 0};
    }

    // Plays 0, 6, 6 begun by the computer to the human's win: with the
    // built-in record, learned as position 9.
    void learnPosition()
    {
        click("ToolButton4");
        typeCounts("0", "6", "6");
        click("Button1");
        click("ToolButton3");
        click("RadioButton2");
        click("RadioButton4");
        click("BitBtn1");
        click("Button2");
        click("ToolButton1");
        for (int guard = 0; guard < 100 && !zufra::AllRowsEmpty(state().Rows); ++guard) {
            if (state().Turn == zufra::TTurn::turnComputer) {
                click("Button3");
            } else {
                const auto [row, count] = goodMove(state().Rows);
                takeChips(row, count);
            }
        }
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TForm1> form;

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
};
