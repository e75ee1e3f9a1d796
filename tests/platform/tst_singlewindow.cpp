// One window per display: a later start hands its items to the listening window, and a socket
// left by a crashed run is replaced.
#include "SingleWindow.h"

#include <QDataStream>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// The handing side blocks while it waits for the answer: it runs beside the event loop that
// the listening side needs.
std::future<bool> HandOverAside(const QString& name, const QStringList& items)
{
    return std::async(std::launch::async, [name, items] { return SingleWindow::HandOver(name, items); });
}

bool Finish(std::future<bool>& handed)
{
    while (handed.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return handed.get();
}

} // namespace

class TestSingleWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void channelIsInTheRuntimeFolder()
    {
#ifdef Q_OS_UNIX
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
        qputenv("DISPLAY", ":7");
        const QString name = SingleWindow::ChannelName();
        QVERIFY(name.startsWith(m_dir->path() + QStringLiteral("/tarvolin-")));
        qputenv("DISPLAY", ":8");
        QVERIFY(SingleWindow::ChannelName() != name);
#endif
    }

    void itemsReachTheListeningWindow()
    {
        const QString name = Name();
        TSingleWindowServer server;
        QVERIFY(server.Listen(name));
        QSignalSpy arrived(&server, &TSingleWindowServer::ItemsArrived);
        const QStringList items {QStringLiteral("/p/c.jpg"), QStringLiteral("/p/写真 (1).jpg")};
        auto handed = HandOverAside(name, items);
        QVERIFY(Finish(handed));
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(arrived.at(0).at(0).toStringList(), items);

        // A second window finds the first one listening and leaves the channel to it.
        TSingleWindowServer second;
        QVERIFY(!second.Listen(name));
        auto again = HandOverAside(name, {QStringLiteral("/p/d.jpg")});
        QVERIFY(Finish(again));
        QCOMPARE(arrived.size(), 2);
    }

    void socketGoesWithTheWindow()
    {
#ifdef Q_OS_UNIX
        const QString name = Name();
        {
            TSingleWindowServer server;
            QVERIFY(server.Listen(name));
            QVERIFY(QFile::exists(name));
            // A window that found the channel taken leaves it as it is.
            TSingleWindowServer second;
            QVERIFY(!second.Listen(name));
        }
        QVERIFY(!QFile::exists(name));
#else
        QSKIP("a socket file is a Unix thing");
#endif
    }

    void nothingListening()
    {
        auto handed = HandOverAside(Name(), {QStringLiteral("/p/c.jpg")});
        QVERIFY(!Finish(handed));
    }

    void staleSocketIsReplaced()
    {
#ifdef Q_OS_UNIX
        // A socket file bound and never listened on again, as a crashed run leaves it.
        const QString name = Name();
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(name);
        qstrncpy(address.sun_path, path.constData(), sizeof(address.sun_path));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(name));

        auto refused = HandOverAside(name, {QStringLiteral("/p/c.jpg")});
        QVERIFY(!Finish(refused));
        TSingleWindowServer server;
        QVERIFY(server.Listen(name));
        QSignalSpy arrived(&server, &TSingleWindowServer::ItemsArrived);
        auto handed = HandOverAside(name, {QStringLiteral("/p/c.jpg")});
        QVERIFY(Finish(handed));
        QCOMPARE(arrived.size(), 1);
#else
        QSKIP("a socket file is a Unix thing");
#endif
    }

    // A window listening through a plain Qt local server (an earlier version's) takes a start's
    // items, and its answer is understood.
    void itemsReachAWindowOfQtsLocalServer()
    {
        const QString name = Name();
        QLocalServer earlier;
        QVERIFY(earlier.listen(name));
        QStringList received;
        connect(&earlier, &QLocalServer::newConnection, this, [&] {
            QLocalSocket* socket = earlier.nextPendingConnection();
            connect(socket, &QLocalSocket::readyRead, this, [&received, socket] {
                QDataStream stream(socket);
                stream.startTransaction();
                QByteArray message;
                stream >> message;
                if (!stream.commitTransaction())
                    return;
                QDataStream read(message);
                read >> received;
                socket->putChar(1);
                socket->flush();
            });
        });
        // The new window leaves a live channel to the earlier one.
        TSingleWindowServer server;
        QVERIFY(!server.Listen(name));
        const QStringList items {QStringLiteral("/p/写真.jpg"), QStringLiteral("/p/b c.jpg")};
        auto handed = HandOverAside(name, items);
        QVERIFY(Finish(handed));
        QCOMPARE(received, items);
    }

    // A start of an earlier version handed its items through a plain Qt local socket.
    void itemsFromQtsLocalSocketArrive()
    {
        const QString name = Name();
        TSingleWindowServer server;
        QVERIFY(server.Listen(name));
        QSignalSpy arrived(&server, &TSingleWindowServer::ItemsArrived);
        const QStringList items {QStringLiteral("/p/c.jpg"), QString(), QStringLiteral("/p/写真 (1).jpg")};
        auto handed = std::async(std::launch::async, [name, items] {
            QLocalSocket socket;
            socket.connectToServer(name);
            if (!socket.waitForConnected(1000))
                return false;
            QByteArray message;
            QDataStream write(&message, QIODevice::WriteOnly);
            write << items;
            QDataStream send(&socket);
            send << message;
            socket.flush();
            while (socket.bytesAvailable() < 1)
                if (!socket.waitForReadyRead(5000))
                    return false;
            char answer = 0;
            return socket.getChar(&answer) && answer == 1;
        });
        QVERIFY(Finish(handed));
        QCOMPARE(arrived.size(), 1);
        QCOMPARE(arrived.at(0).at(0).toStringList(), items);
    }

    // A message that says it is larger than any handover is refused, not waited for.
    void oversizedMessageIsDropped()
    {
#ifdef Q_OS_UNIX
        const QString name = Name();
        TSingleWindowServer server;
        QVERIFY(server.Listen(name));
        QSignalSpy arrived(&server, &TSingleWindowServer::ItemsArrived);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, QFile::encodeName(name).constData(), sizeof(address.sun_path));
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        const unsigned char length[4] {0x7F, 0, 0, 0};
        QCOMPARE(::write(fd, length, 4), ssize_t(4));
        // The window closes the connection without an answer.
        char answer = 0;
        QTRY_VERIFY(::recv(fd, &answer, 1, MSG_DONTWAIT) == 0);
        ::close(fd);
        QCOMPARE(arrived.size(), 0);
#else
        QSKIP("a socket file is a Unix thing");
#endif
    }

private:
    QString Name() const
    {
#ifdef Q_OS_UNIX
        return m_dir->filePath(QStringLiteral("t.socket"));
#else
        return QStringLiteral("tarvolin-test-") + QString::number(QCoreApplication::applicationPid());
#endif
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestSingleWindow)
#include "tst_singlewindow.moc"
