#pragma once

#include <QAbstractSpinBox>
#include <QString>

#include <cstdint>
#include <optional>

// An integer edit with up and down arrows whose text may be anything: the
// handlers read it with zufra::StrToInt, which may refuse it.
//
// Typing takes digits, "+", "-" and the locale's decimal separator and
// refuses any other character with a beep; pasted text goes in as it is, up to
// its first line break (see keepOneLine). The
// arrows and the Up and Down keys step by one within the range, counting a
// text that is no whole number as the least value; no modifier makes a larger
// step, and the mouse wheel does not step. Leaving the control brings a whole
// number outside the range to the nearer bound; other text stays.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit SpinEdit(QWidget *parent = nullptr);

    int minValue() const { return m_min; }
    int maxValue() const { return m_max; }
    void setRange(int minValue, int maxValue);

    // The text as a whole number, in range or not; none when it is no whole
    // number.
    std::optional<std::int32_t> number() const;
    // The text as a whole number brought into range; the least value when the
    // text is none.
    int value() const;
    void setValue(int value);

    // text() (of QAbstractSpinBox) reads what the control shows.
    void setText(const QString &text);

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

protected:
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool acceptsTyped(const QString &typed) const;
    void bringIntoRange();
    void focusMoved(QWidget *now);

    mutable QString m_before; // the text as validate last let it through
    int m_min = 1;
    int m_max = 1000;
    bool m_inMenuBar = false; // the focus went to the menu bar from here
};
