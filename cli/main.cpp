// tarvolin-cli: the rename store without a window.
#include "Commands.h"

#include <QCoreApplication>
#include <cstdio>

namespace {

void PrintUsage()
{
    std::fputs("usage: tarvolin-cli list PROJECT.tvx\n"
               "       tarvolin-cli preview PROJECT.tvx PATH\n"
               "       tarvolin-cli rename PROJECT.tvx PATTERN PATH\n",
               stderr);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        PrintUsage();
        return 2;
    }
    const QString command = arguments.takeFirst();
    if (command == u"list")
        return RunList(arguments);
    if (command == u"preview")
        return RunPreview(arguments);
    if (command == u"rename")
        return RunRename(arguments);
    PrintUsage();
    return 2;
}
