#pragma once

#include <QString>

#include <array>
#include <optional>

class QObject;
class QWidget;
class TForm1;

// What the panels and the boxes did in a handler, as a listener needs to hear
// it: a panel that opened says what it asks, one that closed says so, the
// mode panel's OK says the first mover it has fixed, and after a box the
// listener hears where the focus is and which edit was emptied.
class PanelSpeech {
public:
    explicit PanelSpeech(const TForm1 &form);

    // A modal box is showing within the handler: where the focus is and
    // what the chip-count edits hold, as the player left them, are noted at
    // the first.
    void boxShown();

    // Once the handler of control has run to its end and the focus has gone
    // where it goes; stepped tells whether a key step has just moved the
    // focus, which a reader then says. The sentences to say, or none.
    QString handlerDone(const QObject *control, bool stepped);

    struct View {
        std::array<bool, 4> shown{};   // the panels of the table, in its order
        bool firstMoverOpen = false;   // the first-mover choice can be changed
        std::array<QString, 3> counts; // the chip-count edits' texts
        const QWidget *focus = nullptr;

        bool operator==(const View &) const = default;
    };

private:
    const TForm1 &m_form;
    View m_view;
    std::optional<View> m_atBox; // as the handler's first box showed
};
