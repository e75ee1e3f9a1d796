#include "SingleWindow.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QtEndian>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// The channel is a Unix socket spoken to directly: Qt's local socket would bring its network
// library and the libraries that brings (Kerberos among them) into every start of the window.
// The bytes are those Qt's local socket exchanged, so a window of an earlier version and a start
// of this one still understand each other: the items as a QDataStream'd QStringList, sent as a
// QDataStream'd QByteArray (its length in four bytes, big-endian, then the bytes), and one byte
// back once the window took them.

namespace {

// Long enough for a window busy with a dialog to answer; its event loop still runs.
constexpr int AnswerWaitMs = 5000;
constexpr int ConnectWaitMs = 1000;
constexpr char Taken = 1;
// A handover is a few paths; more than this is not ours.
constexpr quint32 MaxMessage = 16 * 1024 * 1024;

QString DisplayName()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    return display;
}

// A descriptor closed when it goes out of scope.
class TDescriptor
{
public:
    explicit TDescriptor(int fd = -1)
        : FFd(fd)
    { }
    ~TDescriptor()
    {
        if (FFd >= 0)
            close(FFd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Get() const { return FFd; }
    int Release() { return std::exchange(FFd, -1); }

private:
    int FFd;
};

// The socket's address; false when the path is too long for one.
bool AddressOf(const QString& name, sockaddr_un& address, socklen_t& length)
{
    const QByteArray path = QFile::encodeName(name);
    std::memset(&address, 0, sizeof address);
    if (path.isEmpty() || size_t(path.size()) >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    length = socklen_t(offsetof(sockaddr_un, sun_path) + size_t(path.size()) + 1);
    return true;
}

// Waits until fd is ready for events; false when the time ran out or the wait failed.
bool WaitFor(int fd, short events, const QDeadlineTimer& deadline)
{
    for (;;) {
        pollfd watched {fd, events, 0};
        const int ready = poll(&watched, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

// A connection to the window listening on name; none when nothing listens there in time.
int Connect(const QString& name, int waitMs)
{
    sockaddr_un address;
    socklen_t length = 0;
    if (!AddressOf(name, address, length))
        return -1;
    TDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0)
        return -1;
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return socket.Release();
    // A window whose queue of connections is full lets this one wait for room.
    if (errno != EAGAIN && errno != EINPROGRESS)
        return -1;
    const QDeadlineTimer deadline(waitMs);
    while (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        if (errno == EISCONN)
            break;
        if ((errno != EAGAIN && errno != EINPROGRESS && errno != EALREADY) || deadline.hasExpired())
            return -1;
        WaitFor(socket.Get(), POLLOUT, deadline);
    }
    return socket.Release();
}

bool SendAll(int fd, QByteArrayView bytes, const QDeadlineTimer& deadline)
{
    while (!bytes.isEmpty()) {
        const ssize_t sent = ::send(fd, bytes.data(), size_t(bytes.size()), MSG_NOSIGNAL);
        if (sent > 0) {
            bytes = bytes.sliced(sent);
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else if (sent < 0 && errno == EAGAIN) {
            if (!WaitFor(fd, POLLOUT, deadline))
                return false;
        } else {
            return false;
        }
    }
    return true;
}

// One handing start's connection, read until its message is whole, answered and closed.
class TConnection : public QObject
{
public:
    TConnection(int fd, TSingleWindowServer* server)
        : QObject(server)
        , FSocket(fd)
        , FServer(server)
        , FReadable(new QSocketNotifier(fd, QSocketNotifier::Read, this))
    {
        connect(FReadable, &QSocketNotifier::activated, this, &TConnection::Read);
    }

private:
    void Read()
    {
        char chunk[64 * 1024];
        for (;;) {
            const ssize_t read = ::recv(FSocket.Get(), chunk, sizeof chunk, 0);
            if (read > 0) {
                FReceived.append(chunk, qsizetype(read));
                // A sender that goes on past any handover is not waited for.
                if (FReceived.size() > 4 + qsizetype(MaxMessage))
                    return End();
                continue;
            }
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0 && errno == EAGAIN)
                break;
            // The other side went away, or the socket failed.
            return End();
        }
        if (FReceived.size() < 4)
            return;
        const quint32 size = qFromBigEndian<quint32>(FReceived.constData());
        // 0xFFFFFFFF is a null array: no items.
        const qsizetype whole = size == 0xFFFFFFFFu ? 4 : 4 + qsizetype(size);
        if (size != 0xFFFFFFFFu && size > MaxMessage)
            return End();
        if (FReceived.size() < whole)
            return;
        QStringList items;
        QDataStream read(FReceived.sliced(4, whole - 4));
        read >> items;
        // The answer is one byte to a socket that has sent its all: it fits at once.
        ::send(FSocket.Get(), &Taken, 1, MSG_NOSIGNAL);
        End();
        Q_EMIT FServer->ItemsArrived(items);
    }

    void End()
    {
        FReadable->setEnabled(false);
        deleteLater();
    }

    TDescriptor FSocket;
    TSingleWindowServer* const FServer;
    QSocketNotifier* const FReadable;
    QByteArray FReceived;
};

} // namespace

namespace SingleWindow {

QString ChannelName()
{
    // The display's name may hold characters a file name should not ("/run/x:0", "host:0.0").
    const QByteArray display
        = QCryptographicHash::hash(DisplayName().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder + QStringLiteral("/tarvolin-") + QString::fromLatin1(display) + QStringLiteral(".socket");
}

bool HandOver(const QString& name, const QStringList& items)
{
    const TDescriptor socket(Connect(name, ConnectWaitMs));
    if (socket.Get() < 0)
        return false;
    QByteArray message;
    QDataStream write(&message, QIODevice::WriteOnly);
    write << items;
    QByteArray frame;
    QDataStream send(&frame, QIODevice::WriteOnly);
    send << message;
    const QDeadlineTimer deadline(AnswerWaitMs);
    if (!SendAll(socket.Get(), frame, deadline))
        return false;
    for (;;) {
        char answer = 0;
        const ssize_t read = ::recv(socket.Get(), &answer, 1, 0);
        if (read == 1)
            return answer == Taken;
        if (read == 0 || (read < 0 && errno != EAGAIN && errno != EINTR))
            return false;
        if (read < 0 && errno == EAGAIN && !WaitFor(socket.Get(), POLLIN, deadline))
            return false;
    }
}

} // namespace SingleWindow

TSingleWindowServer::TSingleWindowServer(QObject* parent)
    : QObject(parent)
    , FServer(nullptr)
{ }

TSingleWindowServer::~TSingleWindowServer()
{
    if (FListening < 0)
        return;
    close(FListening);
    // As Qt's local server did: the next start finds no socket rather than one nobody answers.
    ::unlink(FSocketFile.constData());
}

bool TSingleWindowServer::Listen(const QString& name)
{
    // A live window's socket is found first by connecting to it, and left to it.
    if (const int probe = Connect(name, ConnectWaitMs); probe >= 0) {
        close(probe);
        return false;
    }
    sockaddr_un address;
    socklen_t length = 0;
    if (FListening >= 0 || !AddressOf(name, address, length))
        return false;
    TDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.Get() < 0)
        return false;
    // Nothing answers there: a crashed run's socket, replaced.
    const QByteArray path = QFile::encodeName(name);
    ::unlink(path.constData());
    // Only the user may connect (the runtime folder is the user's alone as well).
    const mode_t previous = ::umask(0077);
    const bool bound = ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), length) == 0;
    ::umask(previous);
    if (!bound || ::listen(socket.Get(), SOMAXCONN) != 0)
        return false;
    FListening = socket.Release();
    FSocketFile = path;
    FServer = new QSocketNotifier(FListening, QSocketNotifier::Read, this);
    connect(static_cast<QSocketNotifier*>(FServer), &QSocketNotifier::activated, this, &TSingleWindowServer::Accept);
    return true;
}

void TSingleWindowServer::Accept()
{
    for (;;) {
        const int connection = ::accept4(FListening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        new TConnection(connection, this);
    }
}
