#include "store/textlist.h"

#include "core/error.h"
#include "store/filedescriptor.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

// A set of files is replaced in three steps. Each file's new bytes go to a
// temporary file beside it, flushed to disk. Then a record naming every
// temporary file and what it replaces is put in place: from that moment the
// new set is whole on disk, and whoever finds the record (the rest of this
// save, the next save or the next start) finishes its renames. Without the
// record, the temporary files are an unfinished save's and go. So a failure
// or a kill at any point leaves the old set or the new one, never a mix.

namespace zufra {

namespace {

constexpr const char *kRecordName = ".zufra-save";
constexpr const char *kRecordHead = "zufra save";
constexpr const char *kRecordEnd = "end";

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

bool writeAllAt(int fd, std::string_view bytes, off_t at)
{
    while (!bytes.empty()) {
        const ssize_t put = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
        at += put;
    }
    return true;
}

// The whole of an open file, from its start; false when it cannot be read.
bool readAllAt(int fd, std::string &bytes)
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0)
        return false;
    bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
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
        struct stat st = {};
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

std::string inFolder(const std::string &folder, const char *name)
{
    return folder == "." ? std::string(name) : folder + "/" + name;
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

enum class Flush { Done, NotAllowed, Failed };

// Flushes a folder's entries (its renames and new names) to disk. A folder
// that its user may not open (write and search only) cannot be flushed at
// all; a file system that cannot flush folders keeps nothing more there.
Flush flushFolder(const std::string &folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES ? Flush::NotAllowed : Flush::Failed;
    const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return flushed ? Flush::Done : Flush::Failed;
}

// Flushes the folders of the files once each; false when one of them fails.
bool flushFoldersOf(const std::vector<std::string> &files)
{
    std::vector<std::string> done;
    for (const std::string &file : files) {
        const std::string folder = folderOf(file);
        if (std::find(done.begin(), done.end(), folder) != done.end())
            continue;
        if (flushFolder(folder) == Flush::Failed)
            return false;
        done.push_back(folder);
    }
    return true;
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

// A save killed between naming its temporary files and putting its record in
// place leaves them behind, never to be used; they go, in one reading of
// each folder, and only regular files of exactly that pattern.
void removeStaleTemps(const std::vector<std::string> &targets)
{
    std::vector<std::string> folders;
    for (const std::string &target : targets)
        if (std::find(folders.begin(), folders.end(), folderOf(target)) == folders.end())
            folders.push_back(folderOf(target));
    for (const std::string &folder : folders) {
        DIR *dir = ::opendir(folder.c_str());
        if (dir == nullptr)
            continue;
        while (const dirent *entry = ::readdir(dir)) {
            const auto stale = [&](const std::string &target) {
                return folderOf(target) == folder && isTempNameOf(entry->d_name, baseOf(target));
            };
            if (std::none_of(targets.begin(), targets.end(), stale))
                continue;
            struct stat st = {};
            if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(st.st_mode))
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
        ::closedir(dir);
    }
}

// Writes bytes over the existing regular file target, where it cannot be
// replaced whole. The room for them is taken first, so that a full disk
// refuses before a byte changes; a write that fails after that puts the old
// bytes back, and previous, when given, gets them for a later putting back.
// A file that shrinks is written in one piece with NULs to its old end before
// it is cut, so that a kill between the two leaves bytes that read as the
// new lines. A kill between two files of a set still leaves them apart.
bool writeInPlace(const std::string &target, std::string_view bytes,
                  std::string *previous = nullptr)
{
    int opened = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    const bool readable = opened >= 0;
    if (!readable)
        opened = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    FileDescriptor fd(opened);
    struct stat st = {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (bytes.size() > static_cast<std::size_t>(st.st_size)) {
        // Keeping the size, so that a kill before the write leaves the file
        // as it was; posix_fallocate, which grows it, where that is refused.
        if (::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, off_t(bytes.size())) != 0 &&
            (errno != EOPNOTSUPP || ::posix_fallocate(fd.get(), 0, off_t(bytes.size())) != 0))
            return false;
    }
    std::string old;
    const bool kept = readable && readAllAt(fd.get(), old);
    if (previous != nullptr && !kept)
        return false; // what cannot be read back cannot be put back
    std::string padded;
    std::string_view written = bytes;
    if (bytes.size() < static_cast<std::size_t>(st.st_size)) {
        padded.assign(bytes);
        padded.resize(static_cast<std::size_t>(st.st_size), '\0');
        written = padded;
    }
    bool ok = writeAllAt(fd.get(), written, 0) && ::ftruncate(fd.get(), off_t(bytes.size())) == 0 &&
              ::fsync(fd.get()) == 0;
    if (!ok && kept && writeAllAt(fd.get(), old, 0) &&
        ::ftruncate(fd.get(), off_t(old.size())) == 0)
        ::fsync(fd.get());
    ok = ::close(fd.release()) == 0 && ok;
    if (ok && previous != nullptr)
        *previous = std::move(old);
    return ok;
}

// A character device (a link to /dev/null says "keep nothing") takes the
// bytes as they come; it has nothing to flush, and /dev/null refuses fsync.
bool writeDevice(const std::string &target, std::string_view bytes)
{
    FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY));
    struct stat st = {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    const bool ok = writeAll(fd.get(), bytes);
    return ::close(fd.release()) == 0 && ok;
}

// In a sticky folder only the owner of a file or of the folder may rename
// over it; others may still write it, as a plain write would.
bool renameRefused(const std::string &target, const struct stat &file)
{
    struct stat folder = {};
    const uid_t user = ::geteuid();
    return ::stat(folderOf(target).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
           user != 0 && file.st_uid != user && folder.st_uid != user;
}

// One file's part of a set: its temporary file, written and flushed, or the
// finding that it can only be written in place. A temporary file that the
// set never comes to own goes with the object.
class Replacement {
public:
    enum class How { Rename, InPlace, Device };

    Replacement() = default;
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;
    ~Replacement()
    {
        if (!m_temp.empty() && !m_kept)
            ::unlink(m_temp.c_str());
    }

    // False, with nothing changed, on any failure.
    bool stage(const std::string &name, std::string_view bytes);
    How how() const { return m_how; }
    const std::string &target() const { return m_target; }
    const std::string &temp() const { return m_temp; }
    // Once the record names the temporary file, it is the set's to keep.
    void keep() { m_kept = true; }
    bool rename();

private:
    std::string m_target;
    std::string m_temp; // named, written and flushed; empty once renamed
    bool m_kept = false;
    How m_how = How::Rename;
    bool m_existed = false;
};

bool Replacement::stage(const std::string &name, std::string_view bytes)
{
    m_target = resolveTarget(name);

    struct stat old = {};
    m_existed = ::stat(m_target.c_str(), &old) == 0;
    if (m_existed) {
        if (S_ISCHR(old.st_mode)) {
            m_how = How::Device;
            return true;
        }
        // Never replace a folder, a pipe or a block device; and a file the
        // user has made read-only stays as it is, as it would for a plain open.
        if (!S_ISREG(old.st_mode) || ::access(m_target.c_str(), W_OK) != 0)
            return false;
        if (renameRefused(m_target, old)) {
            m_how = How::InPlace;
            return true;
        }
    } else if (errno != ENOENT) {
        return false;
    }

    // The bytes go into an unnamed file where the file system allows it, and
    // the file gets its temporary name only once they are safe on disk.
    TempNames names(m_target);
    std::string tempName;
    int created = createUnnamedBeside(m_target);
    const bool unnamed = created >= 0;
    if (!unnamed)
        created = createNamedBeside(names, tempName);
    if (created < 0) {
        // Only a folder the user may not write stops both; a plain write
        // would still reach an existing file there.
        if (m_existed && (errno == EACCES || errno == EPERM)) {
            m_how = How::InPlace;
            return true;
        }
        return false;
    }
    FileDescriptor fd(created);

    bool ok = writeAll(fd.get(), bytes);
    if (ok && m_existed)
        ok = ::fchmod(fd.get(), old.st_mode & 0777) == 0;
    ok = ok && ::fsync(fd.get()) == 0;
    if (unnamed) {
        ok = ok && nameUnnamed(fd.get(), names, tempName);
        if (!ok)
            tempName.clear(); // nothing was named, nothing to remove
    }
    ok = ::close(fd.release()) == 0 && ok;
    if (!ok) {
        if (!tempName.empty())
            ::unlink(tempName.c_str());
        return false;
    }
    m_temp = std::move(tempName);
    m_how = How::Rename;
    return true;
}

bool Replacement::rename()
{
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return false;
    m_temp.clear();
    return true;
}

// A temporary file and the file it replaces.
struct Pending {
    std::string target;
    std::string temp;
};

// The record: a head line, a target and its temporary file on two lines each,
// and an end line, so that a record cut short is never taken for one.
std::string formatRecord(const std::vector<Pending> &renames)
{
    std::string bytes = std::string(kRecordHead) + "\n";
    for (const Pending &pending : renames)
        bytes += pending.target + "\n" + pending.temp + "\n";
    return bytes + kRecordEnd + "\n";
}

// The renames a record asks for; false when it is not a whole record, or
// names anything but temporary files beside their targets.
bool parseRecord(std::string_view bytes, std::vector<Pending> &renames)
{
    std::vector<std::string_view> lines;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos)
            return false;
        lines.push_back(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
    }
    if (lines.size() < 2 || lines.size() % 2 != 0 || lines.front() != kRecordHead ||
        lines.back() != kRecordEnd)
        return false;
    for (std::size_t i = 1; i + 1 < lines.size(); i += 2) {
        Pending pending{std::string(lines[i]), std::string(lines[i + 1])};
        if (pending.target.empty() || folderOf(pending.temp) != folderOf(pending.target) ||
            !isTempNameOf(baseOf(pending.temp), baseOf(pending.target)))
            return false;
        renames.push_back(std::move(pending));
    }
    return true;
}

// Whether the bytes could be written to a file of names that cannot hold a
// line break.
bool recordable(const std::vector<Pending> &renames)
{
    return std::none_of(renames.begin(), renames.end(), [](const Pending &pending) {
        return pending.target.find('\n') != std::string::npos;
    });
}

enum class Record { Missing, Read, Unreadable };

Record readRecord(const std::string &folder, std::vector<Pending> &renames)
{
    FileDescriptor fd(
        ::open(inFolder(folder, kRecordName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0)
        return errno == ENOENT ? Record::Missing : Record::Unreadable;
    std::string bytes;
    if (!readAllAt(fd.get(), bytes))
        return Record::Unreadable;
    if (!parseRecord(bytes, renames)) {
        // Never put in place by a save: a record is renamed into place whole.
        ::unlink(inFolder(folder, kRecordName).c_str());
        return Record::Missing;
    }
    return Record::Read;
}

enum class Written { Done, NotAllowed, Failed };

// Puts the record in place and flushes it: the moment the new set is whole.
Written writeRecord(const std::string &folder, const std::vector<Pending> &renames)
{
    const std::string record = inFolder(folder, kRecordName);
    TempNames names(record);
    std::string tempName;
    FileDescriptor fd(createNamedBeside(names, tempName));
    if (fd.get() < 0)
        return errno == EACCES || errno == EPERM ? Written::NotAllowed : Written::Failed;
    const bool ok = writeAll(fd.get(), formatRecord(renames)) && ::fsync(fd.get()) == 0;
    if (::close(fd.release()) != 0 || !ok || ::rename(tempName.c_str(), record.c_str()) != 0) {
        ::unlink(tempName.c_str());
        return Written::Failed;
    }
    if (flushFolder(folder) == Flush::Failed) {
        // Whether the record reached the disk is not known: it goes, and
        // with it the promise, before the temporary files go.
        ::unlink(record.c_str());
        flushFolder(folder);
        return Written::Failed;
    }
    return Written::Done;
}

// Puts a temporary file's bytes into its target where the rename over it is
// refused (another user's file in a sticky folder), then lets it go.
bool copyOver(const Pending &pending)
{
    FileDescriptor fd(::open(pending.temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    std::string bytes;
    if (fd.get() < 0 || !readAllAt(fd.get(), bytes) || !writeInPlace(pending.target, bytes))
        return false;
    ::unlink(pending.temp.c_str());
    return true;
}

// Finishes the renames of a record; a temporary file no longer there has
// been renamed already, as its name was on disk before the record was.
bool finishRecord(const std::string &folder, const std::vector<Pending> &renames)
{
    std::vector<std::string> targets;
    for (const Pending &pending : renames) {
        struct stat st = {};
        if (::lstat(pending.temp.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::rename(pending.temp.c_str(), pending.target.c_str()) != 0 &&
            !((errno == EACCES || errno == EPERM) && copyOver(pending)))
            return false;
        targets.push_back(pending.target);
    }
    if (!flushFoldersOf(targets))
        return false;
    ::unlink(inFolder(folder, kRecordName).c_str());
    return true;
}

} // namespace

bool CompletePendingSave(const std::string &folder)
{
    std::vector<Pending> renames;
    switch (readRecord(folder, renames)) {
    case Record::Missing:
        break;
    case Record::Unreadable:
        return false;
    case Record::Read:
        if (!finishRecord(folder, renames))
            return false;
        break;
    }
    return true;
}

void RemoveStaleTemps(const std::vector<std::string> &names, const std::string &folder)
{
    // A record cut short while it was written never counted either.
    std::vector<std::string> targets{inFolder(folder, kRecordName)};
    for (const std::string &name : names)
        targets.push_back(resolveTarget(name));
    removeStaleTemps(targets);
}

std::string PendingSource(const std::string &name)
{
    std::vector<Pending> renames;
    if (readRecord(folderOf(name), renames) != Record::Read)
        return name;
    const std::string target = resolveTarget(name);
    for (const Pending &pending : renames) {
        struct stat st = {};
        if (pending.target == target && ::lstat(pending.temp.c_str(), &st) == 0 &&
            S_ISREG(st.st_mode))
            return pending.temp;
    }
    return name;
}

bool FolderCanBeFlushed(const std::string &folder)
{
    return flushFolder(folder) != Flush::NotAllowed;
}

void SaveFiles(const std::vector<FileBytes> &files, InPlaceOrder order)
{
    if (files.empty())
        return;
    const std::string folder = folderOf(files.front().name);
    const auto fail = [](const FileBytes &file) { throw Error("Cannot create file " + file.name); };
    // A set an earlier save left unfinished is finished first; its record
    // would otherwise stand beside this save's.
    if (!CompletePendingSave(folder))
        fail(files.front());

    std::vector<Replacement> staged(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!staged[i].stage(files[i].name, files[i].bytes))
            fail(files[i]);

    // Files that can only be written in place go first, as such a write can
    // still be refused for want of room, and then nothing is replaced yet;
    // in the order asked for. A write that fails puts back the files
    // written before it.
    std::vector<std::pair<std::size_t, std::string>> writtenInPlace;
    const auto failBack = [&](const FileBytes &file) {
        for (const auto &[i, old] : writtenInPlace)
            writeInPlace(staged[i].target(), old);
        fail(file);
    };
    for (std::size_t k = 0; k < files.size(); ++k) {
        const std::size_t i = order == InPlaceOrder::LastFirst ? files.size() - 1 - k : k;
        const Replacement::How how = staged[i].how();
        std::string old;
        const bool ok =
            how == Replacement::How::Rename ||
            (how == Replacement::How::Device && writeDevice(staged[i].target(), files[i].bytes)) ||
            (how == Replacement::How::InPlace &&
             writeInPlace(staged[i].target(), files[i].bytes, &old));
        if (!ok)
            failBack(files[i]);
        if (how == Replacement::How::InPlace)
            writtenInPlace.emplace_back(i, std::move(old));
    }

    std::vector<std::size_t> renamed;
    std::vector<Pending> renames;
    std::vector<std::string> targets;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (staged[i].how() == Replacement::How::Rename) {
            renamed.push_back(i);
            renames.push_back({staged[i].target(), staged[i].temp()});
            targets.push_back(staged[i].target());
        }
    }
    if (renamed.empty())
        return;

    // One rename replaces one file whole; more need the record. Where the
    // folder lets none be made, the renames go one after another.
    bool recorded = false;
    if (renamed.size() > 1 && recordable(renames)) {
        std::vector<std::string> temps;
        for (const Pending &pending : renames)
            temps.push_back(pending.temp);
        // The temporary files' names reach the disk before the record does.
        if (!flushFoldersOf(temps))
            failBack(files[renamed.front()]);
        switch (writeRecord(folder, renames)) {
        case Written::Done:
            recorded = true;
            for (const std::size_t i : renamed)
                staged[i].keep();
            break;
        case Written::NotAllowed:
            break;
        case Written::Failed:
            failBack(files[renamed.front()]);
        }
    }

    for (const std::size_t i : renamed) {
        if (staged[i].rename())
            continue;
        if (recorded) {
            // What one failed rename stopped, another try may finish; if
            // not, the record stays for the next save or the next start.
            if (!finishRecord(folder, renames))
                fail(files[i]);
            break;
        }
        // A sticky folder that refuses the rename after all: the bytes are
        // written in place, as a plain write would.
        if (!((errno == EACCES || errno == EPERM) &&
              writeInPlace(staged[i].target(), files[i].bytes)))
            failBack(files[i]);
    }
    // A failed flush of the folder is a failed save, though the renames are
    // made: they may not outlast a power cut. The record stays for the next
    // start, which finds its renames made and flushes again.
    if (!flushFoldersOf(targets))
        fail(files[renamed.front()]);
    if (recorded)
        ::unlink(inFolder(folder, kRecordName).c_str());
    targets.push_back(inFolder(folder, kRecordName));
    removeStaleTemps(targets);
}

} // namespace zufra
