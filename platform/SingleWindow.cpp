#include "SingleWindow.h"

// The channel is Qt's local socket on both systems: a Unix socket in the user's runtime folder,
// a named pipe on Windows. A handover is the items as a QDataStream'd QStringList, sent as a
// QDataStream'd QByteArray, and one byte back once the window took them.

#include <QCryptographicHash>
#include <QDataStream>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

namespace {

// Long enough for a window busy with a dialog to answer; its event loop still runs.
constexpr int AnswerWaitMs = 5000;
constexpr int ConnectWaitMs = 1000;
constexpr char Taken = 1;
// A handover is a few paths; more than this is not ours.
constexpr quint32 MaxMessage = 16 * 1024 * 1024;

#ifndef Q_OS_WIN
QString DisplayName()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty())
        display = qEnvironmentVariable("DISPLAY");
    return display;
}
#endif

// The length a message's first four bytes declare (big-endian, as QDataStream writes a
// QByteArray's); 0 before they arrive or for an empty message.
quint32 DeclaredLength(QLocalSocket& socket)
{
    uchar bytes[4];
    if (socket.peek(reinterpret_cast<char*>(bytes), 4) != 4)
        return 0;
    const quint32 length = qFromBigEndian<quint32>(bytes);
    return length == 0xFFFFFFFFu ? 0 : length;
}

} // namespace

namespace SingleWindow {

QString ChannelName()
{
#ifdef Q_OS_WIN
    const QByteArray user = qgetenv("USERNAME") + '@' + qgetenv("SESSIONNAME");
    return QStringLiteral("tarvolin-")
        + QString::fromLatin1(QCryptographicHash::hash(user, QCryptographicHash::Sha1).toHex().left(16));
#else
    // The display's name may hold characters a file name should not ("/run/x:0", "host:0.0").
    const QByteArray display
        = QCryptographicHash::hash(DisplayName().toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return folder + QStringLiteral("/tarvolin-") + QString::fromLatin1(display) + QStringLiteral(".socket");
#endif
}

bool HandOver(const QString& name, const QStringList& items)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(ConnectWaitMs))
        return false;
    QByteArray message;
    QDataStream write(&message, QIODevice::WriteOnly);
    write << items;
    QDataStream send(&socket);
    send << message;
    socket.flush();
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(AnswerWaitMs))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == Taken;
}

} // namespace SingleWindow

TSingleWindowServer::TSingleWindowServer(QObject* parent)
    : QObject(parent)
    , FServer(new QLocalServer(this))
{
    // The socket or pipe is the user's alone: another user's start cannot hand items over.
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    connect(FServer, &QLocalServer::newConnection, this, &TSingleWindowServer::Accept);
}

TSingleWindowServer::~TSingleWindowServer() = default;

bool TSingleWindowServer::Listen(const QString& name)
{
    // Qt puts its socket in place with a rename, over whatever is there: a live window's socket
    // is found first by connecting to it.
    QLocalSocket probe;
    probe.connectToServer(name);
    if (probe.waitForConnected(ConnectWaitMs))
        return false;
    QLocalServer::removeServer(name);
    return FServer->listen(name);
}

void TSingleWindowServer::Accept()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The message arrives in pieces; it is read once it is whole.
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream stream(socket);
            stream.startTransaction();
            QByteArray message;
            stream >> message;
            if (!stream.commitTransaction()) {
                // A message that says it is larger than any handover is not waited for.
                if (DeclaredLength(*socket) > MaxMessage)
                    socket->abort();
                return;
            }
            QStringList items;
            QDataStream read(message);
            read >> items;
            socket->putChar(Taken);
            socket->flush();
            Q_EMIT ItemsArrived(items);
        });
    }
}
