#include "store/textlist.h"

#include "core/error.h"
#include "store/cp1251.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <new>
#include <random>
#include <sys/mman.h>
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
        struct stat st = {};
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
    struct stat st = {};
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

    struct stat old = {};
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

void TextLines::assignFrom(StringList lines)
{
    assign(lines.lines());
}

std::string TextLines::fileBytes() const
{
    return FormatTextList(lines());
}

StringList::Bytes::Bytes(const Bytes &other)
{
    reserve(other.m_size);
    append(std::string_view(other.m_data, other.m_size));
}

StringList::Bytes::Bytes(Bytes &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_capacity(std::exchange(other.m_capacity, 0))
{}

StringList::Bytes &StringList::Bytes::operator=(Bytes other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    return *this;
}

StringList::Bytes::~Bytes()
{
    std::free(m_data);
}

void StringList::Bytes::reserve(std::size_t capacity)
{
    if (capacity <= m_capacity)
        return;
    void *grown = std::realloc(m_data, capacity);
    if (!grown)
        throw std::bad_alloc();
    m_data = static_cast<char *>(grown);
    m_capacity = capacity;
#ifdef MADV_HUGEPAGE
    // A large list is written once from end to end: in large pages the
    // system fills it with a few faults instead of one every 4 KiB.
    constexpr std::size_t kLargePage = std::size_t(2) << 20;
    if (capacity >= 2 * kLargePage) {
        const auto start =
            (reinterpret_cast<std::uintptr_t>(m_data) + kLargePage - 1) & ~(kLargePage - 1);
        const auto end = (reinterpret_cast<std::uintptr_t>(m_data) + capacity) & ~(kLargePage - 1);
        if (end > start)
            ::madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
    }
#endif
}

void StringList::Bytes::append(std::string_view bytes)
{
    if (m_size + bytes.size() > m_capacity)
        reserve(std::max(m_size + bytes.size(), 2 * m_capacity));
    if (!bytes.empty())
        std::memcpy(m_data + m_size, bytes.data(), bytes.size());
    m_size += bytes.size();
}

void StringList::Bytes::replace(std::size_t pos, std::size_t count, std::string_view bytes)
{
    const std::size_t size = m_size - count + bytes.size();
    if (size > m_capacity)
        reserve(std::max(size, 2 * m_capacity));
    std::memmove(m_data + pos + bytes.size(), m_data + pos + count, m_size - pos - count);
    if (!bytes.empty())
        std::memcpy(m_data + pos, bytes.data(), bytes.size());
    m_size = size;
}

void StringList::Bytes::shrinkTo(std::size_t size)
{
    m_size = size;
    if (size == 0) {
        *this = Bytes();
        return;
    }
    // Shrinking a block moves nothing: it is cut where it stands.
    if (void *shrunk = std::realloc(m_data, size)) {
        m_data = static_cast<char *>(shrunk);
        m_capacity = size;
    }
}

StringList::StringList(const std::vector<std::string> &lines)
{
    assign(lines);
}

void CheckLineIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
}

int StringList::count() const
{
    return static_cast<int>(m_ends.size());
}

std::string_view StringList::line(int index) const
{
    const auto i = static_cast<std::size_t>(index);
    const std::size_t start = startOf(i);
    return std::string_view(m_text.data() + start, m_ends[i] - start);
}

std::string StringList::get(int index) const
{
    CheckLineIndex(index, count());
    return std::string(line(index));
}

void StringList::put(int index, const std::string &line)
{
    CheckLineIndex(index, count());
    const auto i = static_cast<std::size_t>(index);
    const std::size_t start = startOf(i);
    const std::size_t oldSize = m_ends[i] - start;
    m_text.replace(start, oldSize, line);
    for (std::size_t k = i; k < m_ends.size(); ++k)
        m_ends[k] = m_ends[k] - oldSize + line.size();
}

void StringList::add(const std::string &line)
{
    m_text.append(line);
    m_ends.push_back(m_text.size());
    m_text.append("\n");
}

std::vector<std::string> StringList::lines() const
{
    std::vector<std::string> result;
    result.reserve(m_ends.size());
    for (int i = 0; i < count(); ++i)
        result.emplace_back(line(i));
    return result;
}

void StringList::assign(std::vector<std::string> lines)
{
    std::size_t size = 0;
    for (const auto &line : lines)
        size += line.size() + 1;
    Bytes text;
    text.reserve(size);
    std::vector<std::size_t> ends;
    ends.reserve(lines.size());
    for (const auto &line : lines) {
        text.append(line);
        ends.push_back(text.size());
        text.append("\n");
    }
    m_text = std::move(text);
    m_ends = std::move(ends);
}

std::string StringList::fileBytes() const
{
    // Never longer than the UTF-8 text, but for the CR before each LF.
    std::string bytes(m_text.size() + m_ends.size(), '\0');
    char *out = bytes.data();
    for (int i = 0; i < count(); ++i) {
        out = WriteCp1251(out, line(i));
        *out++ = '\r';
        *out++ = '\n';
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

void StringList::release()
{
    m_text = Bytes();
    std::vector<std::size_t>().swap(m_ends);
}

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

constexpr std::uint64_t zeroBytes(std::uint64_t word)
{
    return (word - kOnes) & ~word & kHighs;
}

// Whether the eight bytes at p hold neither a line break nor a byte of the
// high half: such bytes are copied over whole.
inline bool plainWord(const char *p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return ((word & kHighs) | zeroBytes(word ^ (kOnes * '\n')) |
            zeroBytes(word ^ (kOnes * '\r'))) == 0;
}

} // namespace

StringList StringList::fromFileBytes(Bytes bytes)
{
    std::size_t size = bytes.size();
    if (const void *nul = std::memchr(bytes.data(), '\0', size))
        size = static_cast<std::size_t>(static_cast<const char *>(nul) - bytes.data());

    // The text is written over the bytes it comes from. Where characters grow
    // in UTF-8, the bytes first move up by what they will grow, so that the
    // text never overtakes what is still to be read; one more byte makes room
    // for the break that a last line without one gains.
    const std::size_t growth = Utf8Size(std::string_view(bytes.data(), size)) - size;
    const std::size_t offset = growth == 0 ? 0 : growth + 1;
    bytes.reserve(offset + size + 1);
    char *const text = bytes.data();
    if (offset > 0)
        std::memmove(text + offset, text, size);

    StringList list;
    list.m_ends.reserve(size / 64);
    char *out = text;
    char *lineStart = text;
    const char *in = text + offset;
    const char *const end = in + size;
    while (in < end) {
        if (end - in >= 8 && plainWord(in)) {
            std::uint64_t word;
            std::memcpy(&word, in, sizeof word);
            std::memcpy(out, &word, sizeof word);
            in += 8;
            out += 8;
            continue;
        }
        const auto byte = static_cast<unsigned char>(*in);
        if (byte < 0x80 && byte != '\r' && byte != '\n') {
            *out++ = *in++;
            continue;
        }
        if (byte >= 0x80) {
            // What is left of the line goes through the converter whole.
            const char *run = in;
            while (run < end && *run != '\r' && *run != '\n')
                ++run;
            out = WriteUtf8(out, std::string_view(in, static_cast<std::size_t>(run - in)));
            in = run;
            continue;
        }
        // CR LF counts as one break, a lone CR or a lone LF as one each.
        if (*in++ == '\r' && in < end && *in == '\n')
            ++in;
        list.m_ends.push_back(static_cast<std::size_t>(out - text));
        *out++ = '\n';
        lineStart = out;
    }
    if (out != lineStart) {
        list.m_ends.push_back(static_cast<std::size_t>(out - text));
        *out++ = '\n';
    }
    bytes.shrinkTo(static_cast<std::size_t>(out - text));
    list.m_text = std::move(bytes);
    return list;
}

StringList ReadTextList(std::string_view bytes)
{
    StringList::Bytes copy;
    copy.reserve(bytes.size() + 1);
    copy.append(bytes);
    return StringList::fromFileBytes(std::move(copy));
}

std::vector<std::string> ParseTextList(std::string_view bytes)
{
    return ReadTextList(bytes).lines();
}

std::string FormatTextList(const std::vector<std::string> &lines)
{
    return StringList(lines).fileBytes();
}

bool FileExists(const std::string &name)
{
    struct stat st = {};
    return ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void LoadFromFile(TextLines &list, const std::string &name)
{
    // O_NONBLOCK: opening a pipe for reading must not wait for a writer; it is
    // refused below like every other file that is not a regular one.
    FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st = {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error("Cannot open file " + name);
    // One read as a rule, into the block that will hold the lines: the size
    // it had when opened, and one byte more to see the end in the same read.
    StringList::Bytes bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size) + 1);
    for (;;) {
        if (bytes.size() == bytes.capacity())
            bytes.reserve(2 * bytes.capacity());
        const ssize_t got =
            ::read(fd.get(), bytes.data() + bytes.size(), bytes.capacity() - bytes.size());
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Error("Cannot open file " + name);
        }
        bytes.grow(static_cast<std::size_t>(got));
    }
    list.assignFrom(StringList::fromFileBytes(std::move(bytes)));
}

void SaveToFile(const TextLines &list, const std::string &name)
{
    if (!replaceFile(name, list.fileBytes()))
        throw Error("Cannot create file " + name);
}

} // namespace zufra
