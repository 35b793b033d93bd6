#include "store/textlist.h"

#include "core/error.h"
#include "store/cp1251.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zufra {

namespace {

// Closes a descriptor on every way out; release() hands it over.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

bool readAll(int fd, std::string &bytes)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return true;
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the bytes must go: a link is written through, as a plain open would,
// also when what it names does not exist yet; the link itself stays.
std::string resolveTarget(const std::string &name)
{
    constexpr int kMaxLinks = 40; // as the kernel's own limit on a chain
    std::string path = name;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string linked(PATH_MAX, '\0');
        const ssize_t length = ::readlink(path.c_str(), linked.data(), linked.size());
        if (length < 0 || static_cast<std::size_t>(length) >= linked.size())
            return path;
        linked.resize(static_cast<std::size_t>(length));
        const auto slash = path.rfind('/');
        path = linked.starts_with('/') || slash == std::string::npos
                   ? linked
                   : path.substr(0, slash + 1) + linked;
    }
    return path; // a loop of links: the write below fails as a plain open would
}

constexpr char kTempDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t kTempRandomLength = 8;

// A name beside target that nobody is likely to use: ".<name>.<8 random>".
class TempNames {
public:
    explicit TempNames(const std::string &target)
        : m_random(std::random_device{}() ^ (static_cast<std::uint64_t>(::getpid()) << 32))
    {
        const auto slash = target.rfind('/');
        m_prefix = slash == std::string::npos
                       ? "." + target
                       : target.substr(0, slash + 1) + "." + target.substr(slash + 1);
    }

    std::string next()
    {
        std::string name = m_prefix + ".";
        for (std::size_t i = 0; i < kTempRandomLength; ++i)
            name += kTempDigits[m_random() % (sizeof kTempDigits - 1)];
        return name;
    }

private:
    std::mt19937_64 m_random;
    std::string m_prefix;
};

constexpr int kNameAttempts = 100;

// An unnamed file in target's folder (O_TMPFILE), so that a process killed
// while it writes leaves nothing behind; -1 where the file system has none.
// The mode is given to open, so the umask and any default ACL of the folder
// apply as for a plainly created file.
int createUnnamedBeside(const std::string &target)
{
    return ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Gives an unnamed file a temporary name, just before the rename.
bool nameUnnamed(int fd, TempNames &names, std::string &tempName)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        tempName = names.next();
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempName.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Without /proc, a privileged process can still link the descriptor.
        if (errno != EEXIST && ::linkat(fd, "", AT_FDCWD, tempName.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// A new named file beside target, where unnamed ones cannot be had.
int createNamedBeside(TempNames &names, std::string &tempName)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        tempName = names.next();
        const int fd = ::open(tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void syncFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        // Some file systems cannot sync a folder; the file itself is safe by now.
        ::fsync(fd);
        ::close(fd);
    }
}

// Whether name is one of TempNames' for the file called base.
bool isTempNameOf(std::string_view name, std::string_view base)
{
    if (name.size() != 1 + base.size() + 1 + kTempRandomLength || name[0] != '.' ||
        name.substr(1, base.size()) != base || name[1 + base.size()] != '.')
        return false;
    const std::string_view random = name.substr(name.size() - kTempRandomLength);
    return random.find_first_not_of(kTempDigits) == std::string_view::npos;
}

// A save killed between naming its temporary file and the rename leaves that
// file behind; a later save of the same file removes such files, and only
// regular files of exactly that pattern.
void removeStaleTemps(const std::string &target)
{
    const std::string folder = folderOf(target);
    const std::string base = baseOf(target);
    DIR *dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTempNameOf(entry->d_name, base))
            continue;
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Writes bytes into the existing target itself: a character device (a link
// to /dev/null says "keep nothing"), or a regular file the user may write in
// a folder where no temporary file can be made or the rename is refused. Not
// atomic, but what a plain write would do.
bool writeInPlace(const std::string &target, std::string_view bytes, bool device)
{
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (device ? 0 : O_TRUNC);
    FileDescriptor fd(::open(target.c_str(), flags));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 ||
        (device ? !S_ISCHR(st.st_mode) : !S_ISREG(st.st_mode)))
        return false;
    bool ok = writeAll(fd.get(), bytes);
    // A device has nothing to flush to disk, and /dev/null refuses fsync.
    if (!device)
        ok = ok && ::fsync(fd.get()) == 0;
    return ::close(fd.release()) == 0 && ok;
}

// Writes bytes to target through a temporary file and a rename. Returns false,
// with the temporary file gone and target untouched, on any failure, but for
// the two cases that writeInPlace names.
bool replaceFile(const std::string &name, std::string_view bytes)
{
    const std::string target = resolveTarget(name);

    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed) {
        if (S_ISCHR(old.st_mode))
            return writeInPlace(target, bytes, true);
        // Never replace a folder, a pipe or a block device; and a file the
        // user has made read-only stays as it is, as it would for a plain open.
        if (!S_ISREG(old.st_mode) || ::access(target.c_str(), W_OK) != 0)
            return false;
    } else if (errno != ENOENT) {
        return false;
    }

    // The bytes go into an unnamed file where the file system allows it, and
    // the file gets its temporary name only once they are safe on disk.
    TempNames names(target);
    std::string tempName;
    int created = createUnnamedBeside(target);
    const bool unnamed = created >= 0;
    if (!unnamed)
        created = createNamedBeside(names, tempName);
    // Only a folder the user may not write stops both; a plain write would
    // still reach an existing file there.
    if (created < 0)
        return existed && (errno == EACCES || errno == EPERM) && writeInPlace(target, bytes, false);
    FileDescriptor fd(created);

    bool ok = writeAll(fd.get(), bytes);
    if (ok && existed)
        ok = ::fchmod(fd.get(), old.st_mode & 0777) == 0;
    ok = ok && ::fsync(fd.get()) == 0;
    if (unnamed) {
        ok = ok && nameUnnamed(fd.get(), names, tempName);
        if (!ok)
            tempName.clear(); // nothing was named, nothing to remove
    }
    ok = ::close(fd.release()) == 0 && ok;
    bool renameRefused = false;
    if (ok && ::rename(tempName.c_str(), target.c_str()) != 0) {
        ok = false;
        renameRefused = errno == EACCES || errno == EPERM;
    }
    if (!ok) {
        if (!tempName.empty())
            ::unlink(tempName.c_str());
        // A sticky folder lets the user make files but not replace another
        // user's; a plain write would still reach that file.
        return existed && renameRefused && writeInPlace(target, bytes, false);
    }
    syncFolder(folderOf(target));
    removeStaleTemps(target);
    return true;
}

} // namespace

void CheckLineIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
}

int StringList::count() const
{
    return static_cast<int>(m_lines.size());
}

std::string StringList::get(int index) const
{
    CheckLineIndex(index, count());
    return m_lines[static_cast<std::size_t>(index)];
}

void StringList::put(int index, const std::string &line)
{
    CheckLineIndex(index, count());
    m_lines[static_cast<std::size_t>(index)] = line;
}

void StringList::add(const std::string &line)
{
    m_lines.push_back(line);
}

std::vector<std::string> ParseTextList(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find('\0'));
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        lines.push_back(Cp1251ToUtf8(bytes.substr(start, end - start)));
        if (end == bytes.size())
            break;
        // CR LF counts as one break, a lone CR or a lone LF as one each.
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return lines;
}

std::string FormatTextList(const std::vector<std::string> &lines)
{
    std::string bytes;
    for (const auto &line : lines) {
        bytes += Utf8ToCp1251(line);
        bytes += "\r\n";
    }
    return bytes;
}

bool FileExists(const std::string &name)
{
    struct stat st {};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void LoadFromFile(TextLines &list, const std::string &name)
{
    // O_NONBLOCK: opening a pipe for reading must not wait for a writer; it is
    // refused below like every other file that is not a regular one.
    FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    std::string bytes;
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        !readAll(fd.get(), bytes))
        throw Error("Cannot open file " + name);
    list.assign(ParseTextList(bytes));
}

void SaveToFile(const TextLines &list, const std::string &name)
{
    if (!replaceFile(name, FormatTextList(list.lines())))
        throw Error("Cannot create file " + name);
}

} // namespace zufra
