// tarvolin-cli: the rename store without a window.
#include "CliCommon.h"
#include "Commands.h"
#include "SystemPath.h"

#include <QCoreApplication>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#else
#include <csignal>
#endif

namespace {

int RunCommand(int argc, char* argv[])
{
#ifdef _WIN32
    // The output is lines ending in LF on every system: text mode would add a CR to each. A log
    // on standard input is read as the bytes it holds.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
    QCoreApplication application(argc, argv);
    // Paths are bytes: QCoreApplication::arguments() would turn a byte that is not UTF-8 into U+FFFD.
    QStringList arguments = SystemPath::Arguments(argc, argv).mid(1);
    const QString command = arguments.isEmpty() ? QString() : arguments.takeFirst();
    if (command == u"list")
        return RunList(arguments);
    if (command == u"preview")
        return RunPreview(arguments);
#ifndef _WIN32
    // A reader that goes away (`| head -1`) would end the process between a move and its line
    // without a word; the failed write says so instead, and the moves stop.
    if (command == u"rename" || command == u"undo")
        std::signal(SIGPIPE, SIG_IGN);
#endif
    if (command == u"rename")
        return RunRename(arguments);
    if (command == u"undo")
        return RunUndo(arguments);
    if (command == u"history")
        return RunHistory(arguments);

    Cli::TOptions options;
    options.Help = command == u"--help" || command == u"-h";
    options.Version = command == u"--version";
    const QString error
        = command.isEmpty() ? QStringLiteral("no command") : QStringLiteral("unknown command ") + command;
    return Cli::AnswerOptions(options, error).value_or(2);
}

} // namespace

int main(int argc, char* argv[])
{
    try {
        return RunCommand(argc, argv);
    } catch (const std::exception& failure) {
        // A part of the program that cannot be loaded: the commands handle every other failure.
        Cli::PrintError(QString::fromUtf8(failure.what()));
        return 2;
    }
}
