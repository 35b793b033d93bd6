#pragma once

#include <QString>
#include <QStringList>

// How a text changed, as one stretch removed and one inserted at a place;
// the stretches are whole lines, so a listener hears whole messages.
struct LineChange {
    int position = 0;
    QString removed;
    QString inserted;

    bool isEmpty() const { return removed.isEmpty() && inserted.isEmpty(); }
};

// The change from before to after, both lines joined by '\n'.
LineChange lineChange(const QString &before, const QString &after);
