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

#include <cstdlib>
#include <functional>
#include <grp.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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

// Makes a fresh temporary folder the working folder for one test, with a
// fresh state folder of the player's beside it (XDG_STATE_HOME), so that no
// test sees another's journals, nor the user's own.
class WorkingFolder {
public:
    void enter()
    {
        m_previous = QDir::currentPath();
        m_state = std::make_unique<QTemporaryDir>();
        QVERIFY(m_state->isValid());
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_state->path()));
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(QDir::setCurrent(m_dir->path()));
    }
    void leave()
    {
        QDir::setCurrent(m_previous);
        m_dir.reset();
        m_state.reset();
    }
    // The game's state folder in this test's XDG_STATE_HOME.
    QString stateFolder() const { return m_state->path() + "/zufra"; }
    // What it holds: the journals of unfinished saves.
    QStringList journals() const
    {
        return QDir(stateFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

private:
    QString m_previous;
    std::unique_ptr<QTemporaryDir> m_state;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs action as the unprivileged user nobody: in a child process when this
// one is root, else right here. The answer is action's, or nullopt where no
// such user can be had (a container without it, say).
inline std::optional<bool> asNobody(const std::function<bool()> &action)
{
    if (::geteuid() != 0)
        return action();
    const passwd *nobody = ::getpwnam("nobody");
    if (nobody == nullptr)
        return std::nullopt;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0 ||
            ::geteuid() == 0)
            ::_exit(77);
        // A state folder of its own, as every user has one.
        char state[] = "/tmp/zufra-nobody-XXXXXX";
        if (::mkdtemp(state) == nullptr || ::setenv("XDG_STATE_HOME", state, 1) != 0)
            ::_exit(77);
        bool ok = false;
        try {
            ok = action();
        } catch (...) {
        }
        QDir(QString::fromLocal8Bit(state)).removeRecursively();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 77)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

} // namespace storetest
