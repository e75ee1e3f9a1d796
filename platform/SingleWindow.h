#pragma once

#include <QObject>

class QLocalServer;
#include <QString>
#include <QStringList>

// One window per user and display: the first window listens on a local socket in the user's
// runtime folder, and a later start with items hands them over through it instead of opening
// a window of its own.
namespace SingleWindow {

// The socket's path: in $XDG_RUNTIME_DIR (only the user can enter it), named after the display,
// so each display of the user has its own window. On Windows a pipe named after the user and
// the session.
QString ChannelName();

// Gives items to the window listening on name. True when that window took them; false when
// nothing listens (or a crashed run left its socket behind), and the caller opens its own.
bool HandOver(const QString& name, const QStringList& items);

} // namespace SingleWindow

// The listening side: the first window's. Each handover arrives as ItemsArrived.
class TSingleWindowServer : public QObject
{
    Q_OBJECT

public:
    explicit TSingleWindowServer(QObject* parent = nullptr);
    ~TSingleWindowServer() override;

    // Listens on name. A socket that a live window listens on is left to it (false); one that
    // no process answers on is a crashed run's and is replaced.
    bool Listen(const QString& name);

Q_SIGNALS:
    void ItemsArrived(const QStringList& items);

private:
    void Accept();

    // Removes its socket file when the window ends (on Linux).
    QLocalServer* FServer;
};
