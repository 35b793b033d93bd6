#pragma once

// Helpers shared by the store's tests: raw file access that bypasses the
// store, and a fresh working folder per test.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "core/error.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace storetest {

// Reads regular files only: opening a pipe would wait for a writer.
inline QByteArray readBytes(const QString &name)
{
    if (!QFileInfo(name).isFile())
        return QByteArray("<not a file ") + name.toUtf8() + ">";
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<cannot read ") + name.toUtf8() + ">";
    return file.readAll();
}

// The message of the zufra::Error that the action throws, empty when none.
inline QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const zufra::Error &error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

inline bool writeBytes(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

inline QStringList toQt(const std::vector<std::string> &lines)
{
    QStringList list;
    for (const auto &line : lines)
        list << QString::fromStdString(line);
    return list;
}

inline std::vector<std::string> fromQt(const QStringList &list)
{
    std::vector<std::string> lines;
    for (const auto &line : list)
        lines.push_back(line.toStdString());
    return lines;
}

// The entries of the current folder, hidden ones included, sorted.
inline QStringList folderEntries()
{
    return QDir::current().entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Makes a fresh temporary folder the working folder for one test.
class WorkingFolder {
public:
    void enter()
    {
        m_previous = QDir::currentPath();
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }
    void leave()
    {
        QDir::setCurrent(m_previous);
        m_dir.reset();
    }

private:
    QString m_previous;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace storetest
