#include "ui/app/folderlock.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

FolderLock::FolderLock()
{
    const State folder = lockFolder();
    const State name = lockByName();
    if (folder == State::HeldElsewhere || name == State::HeldElsewhere)
        m_state = State::HeldElsewhere;
    else if (folder == State::Held || name == State::Held)
        m_state = State::Held;
    if (m_state != State::Held) {
        closeFd(m_folder);
        closeFd(m_name);
    }
}

FolderLock::~FolderLock()
{
    closeFd(m_folder);
    closeFd(m_name);
}

FolderLock::State FolderLock::lockFolder()
{
    m_folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_folderOpened = m_folder >= 0;
    if (m_folder < 0)
        return State::Unavailable;
    if (::flock(m_folder, LOCK_EX | LOCK_NB) == 0)
        return State::Held;
    const int error = errno;
    closeFd(m_folder);
    return error == EWOULDBLOCK ? State::HeldElsewhere : State::Unavailable;
}

FolderLock::State FolderLock::lockByName()
{
    // Searching the folder is enough to learn its device and inode.
    struct stat folder = {};
    if (::stat(".", &folder) != 0)
        return State::Unavailable;
    m_name = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_name < 0)
        return State::Unavailable;
    // An abstract name begins with a NUL byte and names no file; it is known
    // to the processes of one network namespace, which is one desktop.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const int length =
        std::snprintf(address.sun_path + 1, sizeof address.sun_path - 1, "zufra-folder-%llx-%llx",
                      static_cast<unsigned long long>(folder.st_dev),
                      static_cast<unsigned long long>(folder.st_ino));
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (::bind(m_name, reinterpret_cast<const sockaddr *>(&address), size) == 0)
        return State::Held;
    const int error = errno;
    closeFd(m_name);
    return error == EADDRINUSE ? State::HeldElsewhere : State::Unavailable;
}
