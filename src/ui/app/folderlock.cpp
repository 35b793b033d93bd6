#include "ui/app/folderlock.h"

#include "store/knowledge.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileSystemWatcher>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

// The file systems whose folders may be the same files as a folder elsewhere.
constexpr long kFuseMagic = 0x65735546;
constexpr long kOverlayMagic = 0x794c7630;

// A raise request and its answer, lines of a few hundred bytes at most.
constexpr qsizetype kMaxRequest = 4096;
const QByteArray kRaise = "raise";
const QByteArray kRaised = "raised\n";

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// A regular file of the folder, opened neither through a link nor waiting for
// a FIFO's other end; -1 for anything else.
int openRegular(const char *name, int access)
{
    const int fd = ::open(name, access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat file = {};
    if (fd >= 0 && (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A lock on the whole file.
struct flock wholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

// The path of a mount table entry, with its octal escapes (\040 for a blank)
// undone.
std::string unescape(const std::string &text)
{
    std::string plain;
    const auto octal = [&](std::size_t at) { return text[at] >= '0' && text[at] <= '7'; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && octal(i + 1) && octal(i + 2) &&
            octal(i + 3)) {
            plain += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                       (text[i + 3] - '0'));
            i += 3;
        } else {
            plain += text[i];
        }
    }
    return plain;
}

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string::npos;
         from = at + 1, at = text.find(separator, from))
        parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    return parts;
}

// The folders that a mount shows again elsewhere: an overlay's layers, and
// the folder that a FUSE view such as bindfs names as its source.
std::vector<std::string> shownElsewhere()
{
    std::vector<std::string> folders;
    std::ifstream table("/proc/self/mountinfo");
    for (std::string line; std::getline(table, line);) {
        const std::size_t dash = line.find(" - ");
        if (dash == std::string::npos)
            continue;
        const std::vector<std::string> fields = split(line.substr(dash + 3), ' ');
        if (fields.size() < 3)
            continue;
        const std::string &type = fields[0];
        if (type == "overlay") {
            for (const std::string &option : split(fields[2], ',')) {
                const std::size_t equals = option.find('=');
                const std::string key = option.substr(0, equals);
                if (equals == std::string::npos ||
                    (key.rfind("lowerdir", 0) != 0 && key.rfind("upperdir", 0) != 0 &&
                     key.rfind("datadir", 0) != 0))
                    continue;
                for (const std::string &layer : split(unescape(option.substr(equals + 1)), ':'))
                    folders.push_back(layer);
            }
        } else if (type.rfind("fuse", 0) == 0 && fields[1].rfind('/', 0) == 0) {
            // Any user may mount a FUSE file system and give it any source
            // name, also one under a mount of theirs that never answers: only
            // the player's and root's mounts name a folder worth a look.
            const std::vector<std::string> options = split(fields[2], ',');
            const std::string mine = "user_id=" + std::to_string(::geteuid());
            if (std::find_if(options.begin(), options.end(), [&](const std::string &option) {
                    return option == mine || option == "user_id=0";
                }) != options.end())
                folders.push_back(unescape(fields[1]));
        }
    }
    return folders;
}

// Whether the current folder may be reached under another device and inode:
// it is a FUSE or overlay folder, or lies in a folder that a mount shows
// again.
bool otherViewsOfTheFolder()
{
    struct statfs fs = {};
    if (::statfs(".", &fs) == 0 && (fs.f_type == kFuseMagic || fs.f_type == kOverlayMagic))
        return true;
    std::vector<std::pair<dev_t, ino_t>> shown;
    for (const std::string &folder : shownElsewhere()) {
        struct stat st = {};
        if (::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            shown.emplace_back(st.st_dev, st.st_ino);
    }
    if (shown.empty())
        return false;
    // Up from the current folder to the root, whose ".." is itself.
    std::string path = ".";
    struct stat here = {};
    if (::stat(path.c_str(), &here) != 0)
        return false;
    for (int depth = 0; depth < 512; ++depth) {
        for (const auto &[device, inode] : shown) {
            if (here.st_dev == device && here.st_ino == inode)
                return true;
        }
        path += "/..";
        struct stat up = {};
        if (::stat(path.c_str(), &up) != 0 ||
            (up.st_dev == here.st_dev && up.st_ino == here.st_ino))
            break;
        here = up;
    }
    return false;
}

// The launcher's time in a startup id ("..._TIME12345"); 0 when it has none.
xcb_timestamp_t timeOfStartup(const QByteArray &startupId)
{
    const qsizetype at = startupId.lastIndexOf("_TIME");
    if (at < 0)
        return 0;
    bool ok = false;
    const quint32 time = startupId.mid(at + 5).toUInt(&ok);
    return ok ? time : 0;
}

xcb_atom_t atom(xcb_connection_t *x, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return found;
}

// The X server's time now, read from the property change it reports.
xcb_timestamp_t serverTime(xcb_connection_t *x, xcb_window_t helper)
{
    xcb_change_property(x, XCB_PROP_MODE_APPEND, helper, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0,
                        nullptr);
    xcb_flush(x);
    xcb_timestamp_t time = XCB_CURRENT_TIME;
    while (xcb_generic_event_t *event = xcb_wait_for_event(x)) {
        const bool found = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (found)
            time = reinterpret_cast<xcb_property_notify_event_t *>(event)->time;
        std::free(event);
        if (found)
            break;
    }
    return time;
}

// Ends the launcher's startup feedback for startupId, as the copy that came
// forward in place of the new one.
void endStartupFeedback(xcb_connection_t *x, xcb_window_t root, xcb_window_t helper,
                        const QByteArray &startupId)
{
    QByteArray message = "remove: ID=";
    for (const char c : startupId) {
        if (c == ' ' || c == '"' || c == '\\')
            message += '\\';
        message += c;
    }
    message += '\0';
    const xcb_atom_t begin = atom(x, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = atom(x, "_NET_STARTUP_INFO");
    for (qsizetype from = 0; from < message.size(); from += 20) {
        xcb_client_message_event_t event = {};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = helper;
        event.type = from == 0 ? begin : more;
        const QByteArray part = message.mid(from, 20);
        std::memcpy(event.data.data8, part.constData(), std::size_t(part.size()));
        xcb_send_event(x, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                       reinterpret_cast<const char *>(&event));
    }
}

// Asks the window manager to activate window, as the application (source 1)
// with the time of the user's launch, or the server's time now: focus
// stealing prevention refuses a request older than the user's last action,
// and Qt's own request carries the time of this copy's last event.
bool activateOnX11(QWidget &window, const QByteArray &startupId)
{
    int screenNumber = 0;
    xcb_connection_t *x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x) != 0) {
        xcb_disconnect(x);
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_window_t helper = xcb_generate_id(x);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, helper, root, -1, -1, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    xcb_timestamp_t time = timeOfStartup(startupId);
    if (time == 0)
        time = serverTime(x, helper);

    xcb_client_message_event_t event = {};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = xcb_window_t(window.winId());
    event.type = atom(x, "_NET_ACTIVE_WINDOW");
    event.data.data32[0] = 1;
    event.data.data32[1] = time;
    xcb_send_event(x, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&event));
    if (!startupId.isEmpty())
        endStartupFeedback(x, root, helper, startupId);
    xcb_destroy_window(x, helper);
    // A round trip, so that the window manager has the request before this
    // copy's own connection sends anything more.
    std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    xcb_disconnect(x);
    return true;
}

} // namespace

FolderLock::Activation FolderLock::activationOfThisStart()
{
    return {qgetenv("DESKTOP_STARTUP_ID"), qgetenv("XDG_ACTIVATION_TOKEN")};
}

FolderLock::FolderLock(const Activation &activation)
{
    const int folderFd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    m_folderOpened = folderFd >= 0;
    if (folderFd >= 0)
        ::close(folderFd);
    // Searching the folder is enough to learn its device, inode and owner.
    struct stat folder = {};
    if (::stat(".", &folder) != 0)
        return;
    m_folderOwner = folder.st_uid;
    m_sticky = (folder.st_mode & S_ISVTX) != 0;
    m_otherViews = otherViewsOfTheFolder();

    Own own = lockOwnCopies(folder);
    if (own == Own::Taken) {
        const Answer answer = askToComeForward(activation);
        if (answer != Answer::Freed) {
            closeFd(m_ownLock);
            m_state = answer == Answer::Raised ? State::RaisedFirst : State::HeldElsewhere;
            return;
        }
        own = Own::Locked;
    }
    if (!lockKnowledgeFiles()) {
        for (KnowledgeFileLock &file : m_files)
            closeFd(file.fd);
        closeFd(m_ownLock);
        m_state = State::HeldElsewhere;
        return;
    }
    const bool anyFile =
        std::any_of(m_files.begin(), m_files.end(), [](const auto &file) { return file.fd >= 0; });
    m_state = own == Own::Locked || anyFile ? State::Held : State::Unavailable;
    if (own == Own::Locked)
        listen();
    // A save puts new files in place of the locked ones, and the first save
    // makes them.
    m_watcher = new QFileSystemWatcher(this);
    if (m_watcher->addPath(QDir::currentPath()))
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
                [this] { lockKnowledgeFiles(); });
}

FolderLock::~FolderLock()
{
    for (KnowledgeFileLock &file : m_files)
        closeFd(file.fd);
    // The socket goes before the lock that says whose it is.
    if (m_server != nullptr)
        m_server->close();
    closeFd(m_ownLock);
}

FolderLock::Own FolderLock::lockOwnCopies(const struct stat &folder)
{
    // Only a folder that is the player's alone keeps out everyone else. Where
    // the session sets none (a bare login, a chroot), the one Qt itself falls
    // back to, /tmp/runtime-<user>, which it makes 0700 and refuses when it is
    // someone else's; the checks below hold it all the same.
    const QByteArray runtime =
        std::getenv("XDG_RUNTIME_DIR") != nullptr
            ? QByteArray(std::getenv("XDG_RUNTIME_DIR"))
            : QFile::encodeName(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    struct stat st = {};
    if (!runtime.startsWith('/') || ::stat(runtime.constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return Own::None;
    const QByteArray base = runtime + "/zufra-" +
                            QByteArray::number(qulonglong(folder.st_dev), 16) + "-" +
                            QByteArray::number(qulonglong(folder.st_ino), 16);
    m_socketPath = base + ".socket";
    m_ownLock = ::open((base + ".lock").constData(),
                       O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (m_ownLock < 0)
        return Own::None;
    if (::flock(m_ownLock, LOCK_EX | LOCK_NB) == 0)
        return Own::Locked;
    if (errno == EWOULDBLOCK)
        return Own::Taken;
    closeFd(m_ownLock);
    return Own::None;
}

FolderLock::Answer FolderLock::askToComeForward(const Activation &activation)
{
    QByteArray request = kRaise + '\n';
    for (QByteArray field : {activation.startupId, activation.token})
        request += field.replace('\n', "") + '\n';
    QElapsedTimer clock;
    clock.start();
    // The running copy listens a moment after it has taken the lock, and
    // one that is ending may leave it between two tries.
    while (clock.elapsed() < 10000) {
        if (::flock(m_ownLock, LOCK_EX | LOCK_NB) == 0)
            return Answer::Freed;
        QLocalSocket socket;
        socket.connectToServer(QString::fromLocal8Bit(m_socketPath));
        if (socket.waitForConnected(1000)) {
            socket.write(request);
            QByteArray reply;
            while (!reply.contains('\n') && socket.waitForReadyRead(5000))
                reply += socket.readAll();
            if (reply == kRaised)
                return Answer::Raised;
        }
        QThread::msleep(100);
    }
    return Answer::Unanswered;
}

void FolderLock::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a copy that was killed; this one holds the lock now.
    QLocalServer::removeServer(QString::fromLocal8Bit(m_socketPath));
    if (!m_server->listen(QString::fromLocal8Bit(m_socketPath))) {
        delete m_server;
        m_server = nullptr;
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &FolderLock::answer);
}

void FolderLock::stopAnswering()
{
    if (m_server != nullptr)
        m_server->close();
}

void FolderLock::answer()
{
    while (QLocalSocket *client = m_server->nextPendingConnection()) {
        connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        connect(client, &QLocalSocket::readyRead, this, [this, client, request] {
            *request += client->readAll();
            const QList<QByteArray> lines = request->split('\n');
            if (request->size() > kMaxRequest ||
                (!lines.isEmpty() && lines.first() != kRaise && request->contains('\n'))) {
                client->abort();
                return;
            }
            if (lines.size() < 4)
                return;
            if (m_raise)
                m_raise({lines[1], lines[2]});
            client->write(kRaised);
            client->disconnectFromServer();
        });
    }
}

bool FolderLock::lockKnowledgeFiles()
{
    bool heldElsewhere = false;
    for (std::size_t i = 0; i < m_files.size(); ++i) {
        const char *name = zufra::kKnowledgeFiles[i];
        KnowledgeFileLock &held = m_files[i];
        struct stat now = {};
        const bool there = ::lstat(name, &now) == 0;
        if (there && held.fd >= 0 && now.st_dev == held.device && now.st_ino == held.inode)
            continue;
        closeFd(held.fd);
        if (!there)
            continue;
        int fd = openRegular(name, O_WRONLY);
        const bool writable = fd >= 0;
        if (!writable)
            fd = openRegular(name, O_RDONLY);
        struct stat file = {};
        if (fd < 0 || ::fstat(fd, &file) != 0) {
            closeFd(fd);
            continue;
        }
        struct flock lock = wholeFile(F_WRLCK);
        if (writable && ::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
            held = {fd, file.st_dev, file.st_ino};
            continue;
        }
        // Only a write lock shows that its holder could write the file; in
        // a sticky folder anyone may hold one on a file of their own.
        struct flock holder = wholeFile(F_WRLCK);
        const bool writeLocked = ::fcntl(fd, F_OFD_GETLK, &holder) == 0 && holder.l_type == F_WRLCK;
        const bool planted = m_sticky && file.st_uid != ::geteuid() && file.st_uid != m_folderOwner;
        if (writeLocked && !planted)
            heldElsewhere = true;
        closeFd(fd);
    }
    return !heldElsewhere;
}

void comeForward(QWidget &window, const FolderLock::Activation &activation)
{
    // An open box keeps the keys: it is what comes forward with the window.
    QWidget *target = QApplication::activeModalWidget();
    if (target == nullptr)
        target = &window;
    // On X11 the window manager brings the window forward, out of the task
    // bar too, as it does for a click there.
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        activateOnX11(*target, activation.startupId))
        return;
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    target->raise();
    // Qt's Wayland client activates through xdg-activation with this token,
    // where the compositor offers it.
    if (!activation.token.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", activation.token);
    target->activateWindow();
}
