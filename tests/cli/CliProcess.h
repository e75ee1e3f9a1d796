#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#ifndef Q_OS_WIN
#include <ftw.h>
#endif
#include <stdio.h>

// One run of tarvolin-cli as its users run it: exit code and both output streams.
struct TRun
{
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// A path as the tool prints it: with the system's separator; backslash, tab, CR and LF
// escaped.
inline QString Printed(const QString& path)
{
    QString text;
    for (const QChar c : QDir::toNativeSeparators(path)) {
        switch (c.unicode()) {
        case u'\\':
            text += QStringLiteral("\\\\");
            break;
        case u'\t':
            text += QStringLiteral("\\t");
            break;
        case u'\r':
            text += QStringLiteral("\\r");
            break;
        case u'\n':
            text += QStringLiteral("\\n");
            break;
        default:
            text += c;
        }
    }
    return text;
}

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

// Standard output goes to a file (/dev/full: every write fails), in the given working folder.
inline TRun RunCliWithOutputTo(const QString& outputFile, const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setStandardOutputFile(outputFile);
    process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral(TARVOLIN_CLI_PATH), arguments);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            {},
            QString::fromUtf8(process.readAllStandardError())};
}

// Why a question on a terminal cannot be answered here; empty when it can. script(1) makes the
// terminal, a Unix pseudo-terminal; a Windows console is not driven by the tests.
inline QString NoTerminalReason()
{
#ifdef Q_OS_WIN
    return QStringLiteral(
        "the terminal is made by script(1), a Unix pseudo-terminal; a Windows console is not driven here");
#else
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        return QStringLiteral("script(1) is not installed (Debian package bsdutils)");
    return {};
#endif
}

// The rows "yes" and "no" of the answer typed on the terminal and the exit code it gives.
inline void AddAnswerRows()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("yes") << QByteArray("y\n") << 0;
    QTest::newRow("no") << QByteArray("n\n") << 1;
}

// Runs a shell command with a terminal of its own, answer typed on it; its exit code.
inline int RunOnTerminal(const QString& command, const QByteArray& answer)
{
    QProcess script;
    script.start(QStringLiteral("script"), {QStringLiteral("-qec"), command, QStringLiteral("/dev/null")});
    script.write(answer);
    script.closeWriteChannel();
    script.waitForFinished(60000);
    return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

// One run with arguments, working folder and output as bytes, for names that are not UTF-8.
struct TByteRun
{
    int ExitCode = -1;
    QByteArray Out;
    QByteArray Err;
};

// A shell word that printf turns into exactly these bytes: QProcess would encode a QString
// argument as UTF-8, so the bytes travel inside the ASCII script instead.
inline QByteArray ShellWord(const QByteArray& bytes)
{
    QByteArray word = "\"$(printf '";
    for (const char byte : bytes)
        word += '\\' + QByteArray::number(static_cast<unsigned char>(byte), 8).rightJustified(3, '0');
    return word + "')\"";
}

// Runs tarvolin-cli with the arguments as bytes, in the given working folder; input is its
// standard input, a pipe. On Windows, whose names are UTF-16, the bytes are UTF-8.
inline TByteRun RunCliBytes(const QByteArray& workingFolder, const QList<QByteArray>& arguments,
                            const QByteArray& input = {})
{
    QProcess process;
#ifdef Q_OS_WIN
    QStringList texts;
    for (const QByteArray& argument : arguments)
        texts << QString::fromUtf8(argument);
    process.setWorkingDirectory(QString::fromUtf8(workingFolder));
    process.start(QStringLiteral(TARVOLIN_CLI_PATH), texts);
#else
    QByteArray script = "cd " + ShellWord(workingFolder) + " && exec " + ShellWord(TARVOLIN_CLI_PATH);
    for (const QByteArray& argument : arguments)
        script += ' ' + ShellWord(argument);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromLatin1(script)});
#endif
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(60000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// Removes a folder with everything in it, names that are not UTF-8 too (QDir cannot name them).
inline void RemoveTreeBytes(const QByteArray& folder)
{
#ifdef Q_OS_WIN
    QDir(QString::fromUtf8(folder)).removeRecursively();
#else
    nftw(
        folder.constData(),
        [](const char* path, const struct stat*, int, struct FTW*) {
            remove(path); // what cannot be removed stays; the walk goes on
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS);
#endif
}
