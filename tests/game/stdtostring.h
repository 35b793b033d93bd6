#pragma once

// Lets QCOMPARE print standard strings and line lists when they differ, each
// text in quotes so that blanks show.

#include <QtTest/QTest>

#include <string>
#include <vector>

namespace QTest {

template <> inline char *toString(const std::string &text)
{
    return qstrdup(('"' + text + '"').c_str());
}

template <> inline char *toString(const std::vector<std::string> &lines)
{
    std::string joined = "{";
    for (std::size_t i = 0; i < lines.size(); ++i)
        joined += (i == 0 ? "\"" : ", \"") + lines[i] + '"';
    joined += '}';
    return qstrdup(joined.c_str());
}

} // namespace QTest

inline std::vector<std::string> toLines(const QByteArrayList &list)
{
    std::vector<std::string> lines;
    for (const QByteArray &line : list)
        lines.push_back(line.toStdString());
    return lines;
}
