#pragma once

#include <QProcess>
#include <QStringList>

// One run of tarvolin-cli as its users run it: exit code and both output streams.
struct TRun
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Standard input is a pipe, so the tool has no terminal to ask on.
inline TRun RunCli(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TARVOLIN_CLI_PATH), arguments);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}
