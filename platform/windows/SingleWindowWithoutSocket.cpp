// The single window where Qt comes without its Network module (the Windows Qt this project is
// built with): there is no local socket, so every start opens a window of its own and hands
// nothing over.
#include "SingleWindow.h"

namespace SingleWindow {

QString ChannelName()
{
    return {};
}

bool HandOver(const QString&, const QStringList&)
{
    return false;
}

} // namespace SingleWindow

TSingleWindowServer::TSingleWindowServer(QObject* parent)
    : QObject(parent)
    , FServer(nullptr)
{ }

TSingleWindowServer::~TSingleWindowServer() = default;

bool TSingleWindowServer::Listen(const QString&)
{
    return false;
}

void TSingleWindowServer::Accept() { }
