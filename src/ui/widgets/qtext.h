#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The game's own texts are UTF-8 in the core; these bring them into Qt.
inline QString qs(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

inline QString qs(const std::string &utf8)
{
    return QString::fromStdString(utf8);
}

inline QStringList qs(const std::vector<std::string> &lines)
{
    QStringList result;
    result.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string &line : lines)
        result.append(QString::fromStdString(line));
    return result;
}
