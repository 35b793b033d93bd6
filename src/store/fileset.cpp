#include "store/fileset.h"

#include "core/error.h"
#include "store/filedescriptor.h"
#include "store/knowledge.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zufra {

namespace {

// Whether the file's first bytes are these, read a piece at a time.
bool holdsAtStart(int fd, std::string_view bytes)
{
    char buffer[65536];
    for (std::size_t at = 0; at < bytes.size();) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, off_t(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 ||
            bytes.substr(at, std::size_t(got)) != std::string_view(buffer, std::size_t(got)))
            return false;
        at += static_cast<std::size_t>(got);
    }
    return true;
}

constexpr std::size_t kFileCount = kKnowledgeFiles.size();

// OpenInFolder with the folder's stat at hand.
int openInFolder(const struct stat &folder, const char *name, int flags, mode_t mode = 0);
constexpr const char *kJournalHead = "zufra set 1\n";

[[noreturn]] void cannotCreate(std::size_t file)
{
    throw Error(std::string("Cannot create file ") + kKnowledgeFiles[file]);
}

// written, when given, gets how many bytes went through.
bool writeAllAt(int fd, std::string_view bytes, off_t at, std::size_t *written = nullptr)
{
    const off_t start = at;
    while (!bytes.empty()) {
        if (written != nullptr)
            *written = static_cast<std::size_t>(at - start);
        const ssize_t put = ::pwrite(fd, bytes.data(), bytes.size(), at);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(put));
        at += put;
    }
    return true;
}

// A folder that cannot be flushed by its user (write and search only) or a
// file system without folder flushes keeps what it keeps; that is no failure.
bool flushFolder(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS;
}

// A 64-bit checksum, eight bytes a step: it is there to find a journal that
// is not whole, not to withstand anyone.
std::uint64_t checksum(std::string_view bytes)
{
    constexpr std::uint64_t kMul1 = 0x9E3779B185EBCA87u;
    constexpr std::uint64_t kMul2 = 0xC2B2AE3D27D4EB4Fu;
    std::uint64_t h = bytes.size() * kMul1;
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        h ^= word * kMul2;
        h = ((h << 31) | (h >> 33)) * kMul1;
    }
    for (; i < bytes.size(); ++i)
        h = (h ^ static_cast<unsigned char>(bytes[i])) * kMul2;
    h ^= h >> 29;
    h *= kMul1;
    return h ^ (h >> 32);
}

// The player's state folder: made 0700 where it is missing, and used only
// when it is a folder of the player's that nobody else may write.
std::string stateFolderPath()
{
    const char *state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/')
        return std::string(state) + "/zufra";
    const char *home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd *user = ::getpwuid(::geteuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/')
        return {};
    return std::string(home) + "/.local/state/zufra";
}

int openStateFolder(const std::string &path)
{
    if (path.empty())
        return -1;
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int opened = ::open(path.c_str(), kFlags);
    if (opened < 0 && errno == ENOENT) {
        // Made on the first save only: every later one finds it.
        for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            ::mkdir(path.substr(0, slash).c_str(), 0700);
        ::mkdir(path.c_str(), 0700);
        opened = ::open(path.c_str(), kFlags);
    }
    FileDescriptor fd(opened);
    struct stat st = {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & 022) != 0)
        return -1;
    return fd.release();
}

// This game folder as a journal knows it.
struct Folder {
    struct stat st = {};
    std::string path;
    std::string journalName;

    bool read()
    {
        if (::stat(".", &st) != 0)
            return false;
        std::vector<char> cwd(4096);
        while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
            if (errno != ERANGE)
                return false;
            cwd.resize(cwd.size() * 2);
        }
        path = cwd.data();
        // Named by the folder's path and inode, not its device: a device's
        // number may be another after the very power cut the journal is for
        // (a btrfs volume's changes at every mount, a USB disk's at every
        // plugging in).
        char name[64];
        std::snprintf(name, sizeof name, "%llx-%016llx", static_cast<unsigned long long>(st.st_ino),
                      static_cast<unsigned long long>(checksum(path)));
        journalName = name;
        return true;
    }
};

// The journal's bytes; ends, when given, gets where each file's block ends.
std::string formatJournal(const Folder &folder, const SetBytes &files,
                          std::array<std::size_t, kFileCount> *ends = nullptr)
{
    std::size_t size = 128 + folder.path.size();
    for (const auto &file : files)
        size += file ? file->size() + 32 : 0;
    std::string bytes;
    bytes.reserve(size);
    bytes += kJournalHead;
    bytes += "folder " + std::to_string(folder.st.st_dev) + " " + std::to_string(folder.st.st_ino) +
             " " + std::to_string(folder.path.size()) + "\n";
    bytes += folder.path + "\n";
    for (std::size_t i = 0; i < kFileCount; ++i) {
        if (!files[i])
            continue;
        bytes += "file " + std::to_string(i) + " " + std::to_string(files[i]->size()) + "\n";
        bytes += *files[i];
        bytes += "\n";
        if (ends != nullptr)
            (*ends)[i] = bytes.size();
    }
    char sum[32];
    std::snprintf(sum, sizeof sum, "sum %016llx\n",
                  static_cast<unsigned long long>(checksum(bytes)));
    bytes += sum;
    return bytes;
}

// A journal's contents, read strictly: anything out of place makes it torn.
struct Journal {
    unsigned long long dev = 0, ino = 0;
    std::string path;
    SetBytes files;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : m_rest(bytes) {}

    bool literal(std::string_view text)
    {
        if (!m_rest.starts_with(text))
            return false;
        m_rest.remove_prefix(text.size());
        return true;
    }
    bool number(unsigned long long &value, char end)
    {
        std::size_t digits = 0;
        value = 0;
        while (digits < m_rest.size() && digits < 20 && m_rest[digits] >= '0' &&
               m_rest[digits] <= '9')
            value = value * 10 + static_cast<unsigned>(m_rest[digits++] - '0');
        if (digits == 0 || digits >= m_rest.size() || m_rest[digits] != end)
            return false;
        m_rest.remove_prefix(digits + 1);
        return true;
    }
    bool block(unsigned long long size, std::string &out)
    {
        if (m_rest.size() <= size || m_rest[size] != '\n')
            return false;
        out.assign(m_rest.substr(0, size));
        m_rest.remove_prefix(size + 1);
        return true;
    }
    std::string_view rest() const { return m_rest; }

private:
    std::string_view m_rest;
};

bool parseJournal(std::string_view bytes, Journal &journal)
{
    constexpr std::size_t kSumLine = 21; // "sum " 16 hex digits "\n"
    if (bytes.size() < kSumLine)
        return false;
    const std::string_view body = bytes.substr(0, bytes.size() - kSumLine);
    char sum[32];
    std::snprintf(sum, sizeof sum, "sum %016llx\n",
                  static_cast<unsigned long long>(checksum(body)));
    if (bytes.substr(body.size()) != sum)
        return false;
    Reader reader(body);
    unsigned long long pathSize = 0;
    if (!reader.literal(kJournalHead) || !reader.literal("folder ") ||
        !reader.number(journal.dev, ' ') || !reader.number(journal.ino, ' ') ||
        !reader.number(pathSize, '\n') || !reader.block(pathSize, journal.path))
        return false;
    while (!reader.rest().empty()) {
        unsigned long long index = 0, size = 0;
        std::string content;
        if (!reader.literal("file ") || !reader.number(index, ' ') || index >= kFileCount ||
            journal.files[index] || !reader.number(size, '\n') || !reader.block(size, content))
            return false;
        journal.files[index] = std::move(content);
    }
    return true;
}

// Opens one of the three files for writing in place. In a sticky folder a
// link is followed only where the kernel's protected_symlinks would follow
// it: the link is the player's or the folder owner's. A file that is not a
// regular one (a folder, a pipe, a device) is refused; the open never waits.
class PlaceFile {
public:
    bool open(const char *name, const struct stat &folder, bool create)
    {
        m_name = name;
        constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        m_folder = &folder;
        m_fd = openInFolder(folder, name, kFlags);
        if (m_fd < 0 && errno == ENOENT && create) {
            m_fd = openInFolder(folder, name, kFlags | O_CREAT, 0666);
            m_created = m_fd >= 0;
        }
        if (m_fd >= 0 && (::fstat(m_fd, &m_st) != 0 || !S_ISREG(m_st.st_mode))) {
            ::close(std::exchange(m_fd, -1));
            errno = EISDIR;
        }
        if (m_fd < 0)
            return false;
        // A file that root makes in someone's folder is that user's, as the
        // files root finds there stay theirs.
        if (m_created && ::geteuid() == 0 && folder.st_uid != 0 &&
            ::fchown(m_fd, folder.st_uid, folder.st_gid) != 0) {
            // A file system without owners (FAT) keeps the mount's.
        }
        return true;
    }

    // The room for size bytes, so that a full disk refuses before a byte
    // changes; file systems without fallocate go on without.
    bool reserve(std::size_t size)
    {
        // Room the file has already, as a line added mostly finds in its
        // last block, needs no allocation, which would give the next flush
        // a change of the file system's own records to write as well.
        if (size <= static_cast<std::size_t>(m_st.st_size) ||
            size <= static_cast<std::size_t>(m_st.st_blocks) * 512)
            return true;
        return ::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0 || errno == EOPNOTSUPP ||
               errno == ENOSYS;
    }

    // A file that shrinks gets NULs to its old end before it is cut, so that
    // it reads as the new lines even where the cut is refused: fusefat has
    // no truncate at all.
    bool write(std::string_view bytes)
    {
        const auto oldSize = static_cast<std::size_t>(m_st.st_size);
        if (bytes.size() >= oldSize)
            return writeAllAt(m_fd, bytes, 0);
        std::string padded(bytes);
        padded.resize(oldSize, '\0');
        return writeAllAt(m_fd, padded, 0) &&
               (::ftruncate(m_fd, off_t(bytes.size())) == 0 || errno == EPERM || errno == ENOSYS ||
                errno == EOPNOTSUPP);
    }

    // Whether the file opened holds these bytes already, read through a
    // second descriptor of the same file.
    bool holds(std::string_view bytes) const
    {
        if (static_cast<std::size_t>(m_st.st_size) != bytes.size())
            return false;
        FileDescriptor fd(
            openInFolder(*m_folder, m_name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st = {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || st.st_dev != m_st.st_dev ||
            st.st_ino != m_st.st_ino)
            return false;
        return holdsAtStart(fd.get(), bytes);
    }

    bool flush() const { return ::fdatasync(m_fd) == 0 || errno == EINVAL; }
    bool close() { return m_fd < 0 || ::close(std::exchange(m_fd, -1)) == 0; }
    bool created() const { return m_created; }
    bool isOpen() const { return m_fd >= 0; }

    PlaceFile() = default;
    PlaceFile(const PlaceFile &) = delete;
    PlaceFile &operator=(const PlaceFile &) = delete;
    ~PlaceFile() { close(); }

private:
    const char *m_name = nullptr;
    const struct stat *m_folder = nullptr;
    int m_fd = -1;
    bool m_created = false;
    struct stat m_st = {};
};

// A new file's name reaches the disk with its folder's flush.
void flushGameFolderIfCreated(const std::array<PlaceFile, kFileCount> &placed)
{
    for (const PlaceFile &file : placed) {
        if (file.created()) {
            FileDescriptor folder(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (folder.get() >= 0)
                flushFolder(folder.get());
            return;
        }
    }
}

// How far writeInPlace came: the file that failed (kFileCount for none), and
// whether any file had changed by then.
struct Placed {
    std::size_t failed = kFileCount;
    bool changed = false;
    bool held = false; // nothing written: the files held the bytes already
};

// Writes the files in place. Those that exist are opened and their room taken
// first, so that the usual failures come before anything changes; then
// beforeFirstChange runs; then the missing files are made (a failure there
// removes those made, and nothing else has changed yet), and all written.
// Where heldIsDone, files that all stand and hold their bytes already are
// left as they are, after the same checks.
Placed writeInPlace(const SetBytes &files, const struct stat &folder, bool flush,
                    const std::function<void()> &beforeFirstChange, bool heldIsDone = false)
{
    std::array<PlaceFile, kFileCount> placed;
    for (std::size_t i = 0; i < kFileCount; ++i)
        if (files[i] && !placed[i].open(kKnowledgeFiles[i], folder, false) && errno != ENOENT)
            return {i, false};
    for (std::size_t i = 0; i < kFileCount; ++i)
        if (files[i] && placed[i].isOpen() && !placed[i].reserve(files[i]->size()))
            return {i, false};
    bool held = heldIsDone;
    for (std::size_t i = 0; held && i < kFileCount; ++i)
        held = !files[i] || (placed[i].isOpen() && placed[i].holds(*files[i]));
    if (held)
        return {kFileCount, false, true};
    if (beforeFirstChange)
        beforeFirstChange();
    for (std::size_t i = 0; i < kFileCount; ++i) {
        if (files[i] && !placed[i].isOpen() &&
            !(placed[i].open(kKnowledgeFiles[i], folder, true) &&
              placed[i].reserve(files[i]->size()))) {
            // The files that stand hold the set before this save, maybe not
            // yet on disk where it was a learned position's: they are flushed
            // before the journal that covered them goes.
            for (std::size_t made = 0; made < kFileCount; ++made) {
                if (placed[made].created() && placed[made].close())
                    ::unlink(kKnowledgeFiles[made]);
                else if (placed[made].isOpen())
                    placed[made].flush();
            }
            return {i, false};
        }
    }
    for (std::size_t i = 0; i < kFileCount; ++i)
        if (files[i] && !placed[i].write(*files[i]))
            return {i, true};
    if (flush) {
        for (std::size_t i = 0; i < kFileCount; ++i)
            if (files[i] && !placed[i].flush())
                return {i, true};
        flushGameFolderIfCreated(placed);
    }
    for (std::size_t i = 0; i < kFileCount; ++i)
        if (files[i] && !placed[i].close())
            return {i, true};
    return {kFileCount, true};
}

std::size_t firstFile(const SetBytes &files)
{
    for (std::size_t i = 0; i < kFileCount; ++i)
        if (files[i])
            return i;
    return 0;
}

// Puts the journal in place and on disk: the moment the new set is safe.
// Returns kFileCount, or the file whose block could not be written (the
// first file where the failure is not one block's).
std::size_t commitJournal(int state, const Folder &folder, const SetBytes &files,
                          const std::string &bytes, const std::array<std::size_t, kFileCount> &ends)
{
    const std::string temp = folder.journalName + ".new";
    FileDescriptor fd(::openat(state, temp.c_str(),
                               O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                               0600));
    struct stat st = {};
    std::size_t written = 0;
    bool ok = fd.get() >= 0 && ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
    if (ok && !writeAllAt(fd.get(), bytes, 0, &written)) {
        ok = false;
        for (std::size_t i = 0; i < kFileCount; ++i)
            if (files[i] && written < ends[i]) {
                ::close(fd.release());
                ::unlinkat(state, temp.c_str(), 0);
                return i;
            }
    }
    ok = ok && ::fdatasync(fd.get()) == 0;
    ok = (fd.get() < 0 || ::close(fd.release()) == 0) && ok;
    ok = ok && ::renameat(state, temp.c_str(), state, folder.journalName.c_str()) == 0;
    if (!ok) {
        ::unlinkat(state, temp.c_str(), 0);
        return firstFile(files);
    }
    return flushFolder(state) ? kFileCount : firstFile(files);
}

// Removes the journal. Where the files hold its set on disk, the removal
// needs no flush: should a power cut undo it, the journal is the set the
// files hold, and the next start only puts it into them again. Where they
// hold another, the removal is flushed.
// Whether the journal in place holds these very bytes, as the close after a
// learned position finds it when nothing changed since.
bool journalHolds(int state, const Folder &folder, std::string_view bytes)
{
    FileDescriptor fd(::openat(state, folder.journalName.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st = {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid() || static_cast<std::size_t>(st.st_size) != bytes.size())
        return false;
    return holdsAtStart(fd.get(), bytes);
}

void dropJournal(int state, const Folder &folder, bool filesHoldIt)
{
    if (::unlinkat(state, folder.journalName.c_str(), 0) == 0 && !filesHoldIt)
        flushFolder(state);
}

} // namespace

int OpenInFolder(const char *name, int flags, mode_t mode)
{
    struct stat folder = {};
    if (::stat(".", &folder) != 0)
        return ::open(name, flags, mode);
    return openInFolder(folder, name, flags, mode);
}

namespace {

int openInFolder(const struct stat &folder, const char *name, int flags, mode_t mode)
{
    if ((folder.st_mode & S_ISVTX) == 0)
        return ::open(name, flags, mode);
    const int fd = ::open(name, flags | O_NOFOLLOW, mode);
    struct stat link = {};
    if (fd < 0 && errno == ELOOP && ::lstat(name, &link) == 0 && S_ISLNK(link.st_mode) &&
        (link.st_uid == ::geteuid() || link.st_uid == folder.st_uid))
        return ::open(name, flags, mode);
    return fd;
}

} // namespace

void SaveSet(const SetBytes &files, SaveKind kind)
{
    const std::size_t first = firstFile(files);
    if (!files[first])
        return;
    Folder folder;
    if (!folder.read())
        cannotCreate(first);
    const bool flush = kind == SaveKind::Final;
    FileDescriptor state(openStateFolder(stateFolderPath()));
    if (state.get() < 0) {
        // No journal to be had: one file after another, as the start said.
        const Placed placed = writeInPlace(files, folder.st, flush, {}, true);
        if (placed.failed != kFileCount)
            cannotCreate(placed.failed);
        return;
    }
    // Files that hold the new set already, with no journal of an earlier
    // save pending, are on disk as they are: the close of a run that changed
    // nothing writes nothing, once it knows it could.
    struct stat journal = {};
    const bool pending =
        ::fstatat(state.get(), folder.journalName.c_str(), &journal, AT_SYMLINK_NOFOLLOW) == 0;
    bool committed = false;
    const Placed placed = writeInPlace(
        files, folder.st, flush,
        [&] {
            std::array<std::size_t, kFileCount> ends{};
            const std::string bytes = formatJournal(folder, files, &ends);
            // The journal of a learned position is on disk already where
            // nothing changed since: its folder is flushed once more, in case
            // that save's flush of it failed, and it is not written again.
            if (pending && journalHolds(state.get(), folder, bytes) && flushFolder(state.get()))
                return;
            const std::size_t failed = commitJournal(state.get(), folder, files, bytes, ends);
            if (failed != kFileCount)
                cannotCreate(failed);
            committed = true;
        },
        !pending);
    if (placed.failed != kFileCount) {
        // Before this save's journal nothing has changed, an earlier journal
        // included. After it, where no file had changed yet the old set
        // stands and the journal goes; otherwise it stays, and the next save
        // or start finishes the set.
        if (committed && !placed.changed)
            dropJournal(state.get(), folder, false);
        cannotCreate(placed.failed);
    }
    if (flush && !placed.held)
        dropJournal(state.get(), folder, true);
}

SetRecovery RecoverSet()
{
    SetRecovery recovery;
    const std::string statePath = stateFolderPath();
    FileDescriptor state(openStateFolder(statePath));
    Folder folder;
    if (state.get() < 0) {
        recovery.notice = SetRecovery::Notice::CannotKeepWhole;
        recovery.where = statePath.empty() ? std::string("~/.local/state/zufra") : statePath;
        return recovery;
    }
    if (!folder.read())
        return recovery;
    // A journal cut while it was written never counted.
    ::unlinkat(state.get(), (folder.journalName + ".new").c_str(), 0);
    FileDescriptor fd(::openat(state.get(), folder.journalName.c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 && errno == ENOENT)
        return recovery;
    const auto leftAlone = [&] {
        recovery.notice = SetRecovery::Notice::JournalLeftAlone;
        recovery.where = statePath + "/" + folder.journalName;
        return recovery;
    };
    struct stat st = {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_uid != ::geteuid())
        return leftAlone();
    std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::pread(fd.get(), bytes.data() + got, bytes.size() - got, off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return leftAlone();
        got += static_cast<std::size_t>(n);
    }
    Journal journal;
    // The device it names is not compared, as it may be another now.
    if (!parseJournal(bytes, journal) || journal.ino != folder.st.st_ino ||
        journal.path != folder.path)
        return leftAlone();
    // File by file, so that one that cannot be written now keeps the others
    // from nothing; its bytes are read from the journal, which stays.
    bool whole = true;
    for (std::size_t i = 0; i < kFileCount; ++i) {
        if (!journal.files[i])
            continue;
        SetBytes one;
        one[i] = journal.files[i];
        if (writeInPlace(one, folder.st, true, {}).failed != kFileCount) {
            recovery.unapplied[i] = std::move(journal.files[i]);
            whole = false;
        }
    }
    if (whole)
        dropJournal(state.get(), folder, true);
    return recovery;
}

std::string NoticeText(const SetRecovery &recovery)
{
    switch (recovery.notice) {
    case SetRecovery::Notice::None:
        break;
    case SetRecovery::Notice::JournalLeftAlone:
        return "Запись незаконченного сохранения " + recovery.where +
               " повреждена или чужая; она оставлена как есть, файлы прочитаны без неё.";
    case SetRecovery::Notice::CannotKeepWhole:
        return "Папка " + recovery.where +
               " недоступна: в этой папке три файла знаний сохраняются по одному, и сбой "
               "питания при сохранении может оставить их разными.";
    }
    return {};
}

} // namespace zufra
