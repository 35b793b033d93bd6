#include "store/textlist.h"

#include "core/error.h"
#include "store/cp1251.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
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

// One file's replacement in two steps, so that a set of files can all be
// written before any of them is put in place. A staged temporary file that is
// never put in place goes with the object.
class Replacement {
public:
    Replacement() = default;
    Replacement(const Replacement &) = delete;
    Replacement &operator=(const Replacement &) = delete;
    ~Replacement()
    {
        if (!m_temp.empty())
            ::unlink(m_temp.c_str());
    }

    // Writes the bytes to a temporary file beside the target and flushes them
    // to disk; for a target that can only be written in place, just finds
    // that out. False, with nothing changed, on any failure.
    bool stage(const std::string &name, std::string_view bytes);
    // Whether commit writes into the target itself.
    bool inPlace() const { return m_how != How::Rename; }
    // Puts the bytes in place: renames the temporary file over the target, or
    // writes the target itself.
    bool commit(std::string_view bytes);
    // After a rename: flushes the folder, unless an earlier file of the set
    // has flushed it, and removes temporary files that a killed save left.
    void finish(std::vector<std::string> &syncedFolders);

private:
    enum class How { Rename, InPlace, Device };

    std::string m_target;
    std::string m_temp; // named, written and flushed; empty once gone
    How m_how = How::Rename;
    bool m_existed = false;
    bool m_renamed = false;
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

bool Replacement::commit(std::string_view bytes)
{
    if (m_how != How::Rename)
        return writeInPlace(m_target, bytes, m_how == How::Device);
    const bool renamed = ::rename(m_temp.c_str(), m_target.c_str()) == 0;
    const bool refused = !renamed && (errno == EACCES || errno == EPERM);
    if (!renamed)
        ::unlink(m_temp.c_str());
    m_temp.clear();
    if (!renamed) {
        // A sticky folder lets the user make files but not replace another
        // user's; a plain write would still reach that file.
        return m_existed && refused && writeInPlace(m_target, bytes, false);
    }
    m_renamed = true;
    return true;
}

void Replacement::finish(std::vector<std::string> &syncedFolders)
{
    if (!m_renamed)
        return;
    // A set's files mostly share their folder, and one flush of it keeps
    // every rename made there.
    const std::string folder = folderOf(m_target);
    if (std::find(syncedFolders.begin(), syncedFolders.end(), folder) == syncedFolders.end()) {
        syncFolder(folder);
        syncedFolders.push_back(folder);
    }
    removeStaleTemps(m_target);
}

// The one rule of line breaks, for a file's bytes and for a text given to a
// list alike: CR LF, a lone CR and a lone LF each end a line, and NUL bytes
// are skipped as if they were not there (also between a CR and its LF).
class BreakRule {
public:
    enum class Byte { Skip, Break, Keep };

    Byte next(char c)
    {
        if (c == '\0')
            return Byte::Skip;
        if (c == '\n' && m_afterCr) {
            m_afterCr = false;
            return Byte::Skip;
        }
        m_afterCr = c == '\r';
        return c == '\r' || c == '\n' ? Byte::Break : Byte::Keep;
    }

private:
    bool m_afterCr = false;
};

// The UTF-8 line and paragraph separators, which a text box takes as breaks.
bool separatorAt(std::string_view text, std::size_t pos)
{
    const std::string_view rest = text.substr(pos, 3);
    return rest == "\u2028" || rest == "\u2029";
}

// A text that SplitLine gives back as it is: no break, no NUL, nothing the
// code page cannot hold. Nearly every line is one; it is taken as it is, as a
// line of tens of megabytes must not be built up a byte at a time.
bool isWholeLine(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '\0' || c == '\r' || c == '\n' || separatorAt(text, pos))
            return false;
    }
    return FitsCp1251(text);
}

void appendSplit(std::vector<std::string> &lines, std::string line)
{
    if (isWholeLine(line)) {
        lines.push_back(std::move(line));
        return;
    }
    for (std::string &piece : SplitLine(line))
        lines.push_back(std::move(piece));
}

std::string formatLines(const std::vector<std::string> &lines)
{
    // Room for the lines as they are, which their code-page bytes never pass.
    std::size_t size = 0;
    for (const std::string &line : lines)
        size += line.size() + 2;
    std::string bytes(size, '\0');
    char *out = bytes.data();
    for (const std::string &line : lines) {
        if (IsAscii(line)) {
            std::memcpy(out, line.data(), line.size());
            out += line.size();
        } else {
            out = WriteCp1251(out, line);
        }
        *out++ = '\r';
        *out++ = '\n';
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

} // namespace

void TextLines::assignFrom(StringList lines)
{
    assign(lines.lines());
}

void TextLines::assignFromFile(std::string_view bytes)
{
    assignFrom(ReadTextList(bytes));
}

std::string TextLines::fileBytes() const
{
    return formatLines(lines());
}

void CheckLineIndex(int index, int count)
{
    if (index < 0 || index >= count)
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
}

std::vector<std::string> SplitLine(std::string_view text)
{
    if (isWholeLine(text))
        return {std::string(text)};
    std::vector<std::string> lines(1);
    BreakRule rule;
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        switch (rule.next(text[pos])) {
        case BreakRule::Byte::Skip:
            break;
        case BreakRule::Byte::Break:
            lines.emplace_back();
            break;
        case BreakRule::Byte::Keep:
            if (separatorAt(text, pos)) {
                lines.emplace_back();
                pos += 2;
            } else {
                lines.back() += text[pos];
            }
            break;
        }
    }
    // What the code page cannot hold comes back from the file as "?".
    for (std::string &line : lines) {
        if (!FitsCp1251(line))
            line = Cp1251ToUtf8(Utf8ToCp1251(line));
    }
    return lines;
}

StringList::StringList(std::vector<std::string> lines)
{
    assign(std::move(lines));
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
    const auto at = m_lines.begin() + index;
    std::vector<std::string> pieces = SplitLine(line);
    *at = std::move(pieces.front());
    m_lines.insert(at + 1, std::make_move_iterator(pieces.begin() + 1),
                   std::make_move_iterator(pieces.end()));
}

void StringList::add(const std::string &line)
{
    appendSplit(m_lines, line);
}

void StringList::assign(std::vector<std::string> lines)
{
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    for (std::string &line : lines)
        appendSplit(kept, std::move(line));
    m_lines = std::move(kept);
}

std::string StringList::fileBytes() const
{
    return formatLines(m_lines);
}

void StringList::release()
{
    std::vector<std::string>().swap(m_lines);
}

namespace {

// Where the next byte c lies at or after pos, remembered so that a file whose
// lines end in lone CRs does not search for an LF to its end at every line.
class NextByte {
public:
    NextByte(std::string_view bytes, char c) : m_bytes(bytes), m_c(c) {}

    std::size_t from(std::size_t pos)
    {
        if (m_at < pos || m_at == kUnknown) {
            const void *found = std::memchr(m_bytes.data() + pos, m_c, m_bytes.size() - pos);
            m_at = found
                       ? static_cast<std::size_t>(static_cast<const char *>(found) - m_bytes.data())
                       : m_bytes.size();
        }
        return m_at;
    }

private:
    static constexpr std::size_t kUnknown = std::string_view::npos;
    std::string_view m_bytes;
    char m_c;
    std::size_t m_at = kUnknown;
};

// Decodes a span of the file without breaks into line, in one pass into room
// sized once; NUL bytes, rare, are left out. A line that has room enough
// from an earlier load keeps it, unless it has far too much.
void decodeLine(std::string &line, std::string_view span, bool hasNul)
{
    if (hasNul) {
        std::string kept;
        kept.reserve(span.size());
        for (std::size_t pos = 0; pos < span.size();) {
            const std::size_t nul = std::min(span.find('\0', pos), span.size());
            kept.append(span.substr(pos, nul - pos));
            pos = nul + 1;
        }
        decodeLine(line, kept, false);
        return;
    }
    const bool ascii = IsAscii(span);
    const std::size_t size = ascii ? span.size() : Utf8SizeOfCp1251(span);
    if (line.capacity() > 2 * size + 64)
        line = std::string();
    if (ascii) {
        line.assign(span);
    } else {
        line.resize(size + kUtf8Slack);
        WriteUtf8(line.data(), span);
        line.resize(size);
    }
}

// The file's bytes into lines, as ReadTextList tells; lines that a list held
// before are written over rather than made anew.
void readLines(std::vector<std::string> &lines, std::string_view bytes)
{
    std::size_t count = 0;
    NextByte cr(bytes, '\r');
    NextByte lf(bytes, '\n');
    NextByte nul(bytes, '\0');
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = std::min(cr.from(pos), lf.from(pos));
        if (count == lines.size())
            lines.emplace_back();
        decodeLine(lines[count], bytes.substr(pos, end - pos), nul.from(pos) < end);
        if (end == bytes.size()) {
            // A last line without its break still counts; NULs after the
            // last break start no further line.
            count += !lines[count].empty();
            break;
        }
        ++count;
        pos = end + 1;
        if (bytes[end] == '\r') {
            // CR LF is one break, also with NULs between the two.
            std::size_t next = pos;
            while (next < bytes.size() && bytes[next] == '\0')
                ++next;
            if (next < bytes.size() && bytes[next] == '\n')
                pos = next + 1;
        }
    }
    lines.resize(count);
}

} // namespace

StringList ReadTextList(std::string_view bytes)
{
    StringList list;
    readLines(list.m_lines, bytes);
    return list;
}

void StringList::assignFromFile(std::string_view bytes)
{
    readLines(m_lines, bytes);
}

std::vector<std::string> ParseTextList(std::string_view bytes)
{
    return ReadTextList(bytes).lines();
}

std::string FormatTextList(const std::vector<std::string> &lines)
{
    return formatLines(lines);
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
    // One read as a rule: the size the file had when opened, and one byte
    // more to see its end in the same read.
    std::string bytes(static_cast<std::size_t>(st.st_size) + 1, '\0');
    std::size_t size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(2 * bytes.size());
        const ssize_t got = ::read(fd.get(), bytes.data() + size, bytes.size() - size);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw Error("Cannot open file " + name);
        }
        size += static_cast<std::size_t>(got);
    }
    list.assignFromFile(std::string_view(bytes).substr(0, size));
}

void SaveToFile(const TextLines &list, const std::string &name)
{
    // Built in place: a list of an initializer would copy the bytes.
    std::vector<FileBytes> files;
    files.push_back({name, list.fileBytes()});
    SaveFiles(files);
}

void SaveFiles(const std::vector<FileBytes> &files)
{
    std::vector<Replacement> staged(files.size());
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!staged[i].stage(files[i].name, files[i].bytes))
            throw Error("Cannot create file " + files[i].name);
    // Every temporary file is written and flushed by now. A file that can
    // only be written in place goes first, since that write can still fail
    // for want of room, and then no file has been replaced yet; the renames,
    // which hardly fail, come last.
    for (const bool inPlace : {true, false})
        for (std::size_t i = 0; i < files.size(); ++i)
            if (staged[i].inPlace() == inPlace && !staged[i].commit(files[i].bytes))
                throw Error("Cannot create file " + files[i].name);
    std::vector<std::string> syncedFolders;
    for (Replacement &file : staged)
        file.finish(syncedFolders);
}

} // namespace zufra
