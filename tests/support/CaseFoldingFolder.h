#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <memory>

#ifndef Q_OS_WIN
#include "FolderMoves.h"

#include <unistd.h>
#endif

// A folder whose file system folds case, as vfat and exFAT on memory cards and USB sticks and
// NTFS do: "IMG.jpg" finds the item that stands as "IMG.JPG". Faked: on Linux a temporary folder
// whose names the moves look up folded (FolderMoves::SetCaseFoldingFolderForTesting); on
// Windows the temporary folder itself. Vfat: a FAT image loop-mounted, where the machine allows
// it (as root, with dosfstools' mkfs.vfat and a kernel that mounts vfat).
class TCaseFoldingFolder
{
public:
    enum class TKind
    {
        Faked,
        Vfat,
    };

    explicit TCaseFoldingFolder(TKind kind)
        : FDir(std::make_unique<QTemporaryDir>())
    {
        if (!FDir->isValid()) {
            FSkip = QStringLiteral("no temporary folder");
            return;
        }
        if (kind == TKind::Faked) {
            FPath = FDir->path();
#ifndef Q_OS_WIN
            FolderMoves::SetCaseFoldingFolderForTesting(QFile::encodeName(FPath));
#endif
            return;
        }
#ifdef Q_OS_WIN
        FSkip = QStringLiteral("a FAT image is loop-mounted on Linux only");
#else
        if (geteuid() != 0) {
            FSkip = QStringLiteral("mounting a FAT image needs root");
            return;
        }
        const QString mkfs = QStandardPaths::findExecutable(
            QStringLiteral("mkfs.vfat"),
            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
        if (mkfs.isEmpty()) {
            FSkip = QStringLiteral("mkfs.vfat (dosfstools) is not installed");
            return;
        }
        const QString image = FDir->filePath(QStringLiteral("fat.img"));
        const QString mountPoint = FDir->filePath(QStringLiteral("mnt"));
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(8 * 1024 * 1024) || !QDir().mkpath(mountPoint)) {
            FSkip = QStringLiteral("the image could not be made");
            return;
        }
        file.close();
        if (const QString failed = Run(mkfs, {QStringLiteral("-n"), QStringLiteral("TARVOLIN"), image});
            !failed.isEmpty()) {
            FSkip = QStringLiteral("mkfs.vfat failed: ") + failed;
            return;
        }
        if (const QString failed = Run(QStringLiteral("mount"),
                                       {QStringLiteral("-t"), QStringLiteral("vfat"), QStringLiteral("-o"),
                                        QStringLiteral("loop"), image, mountPoint});
            !failed.isEmpty()) {
            FSkip = QStringLiteral("this machine does not loop-mount a FAT image: ") + failed;
            return;
        }
        FMounted = true;
        FPath = mountPoint;
#endif
    }

    ~TCaseFoldingFolder()
    {
#ifndef Q_OS_WIN
        FolderMoves::SetCaseFoldingFolderForTesting({});
        if (FMounted)
            Run(QStringLiteral("umount"), {FPath});
#endif
    }

    TCaseFoldingFolder(const TCaseFoldingFolder&) = delete;
    TCaseFoldingFolder& operator=(const TCaseFoldingFolder&) = delete;

    // The folder; empty when it could not be made.
    const QString& Path() const
    {
        return FPath;
    }
    QString FilePath(const QString& name) const
    {
        return FPath + u'/' + name;
    }
    // Why it could not be made, for the test's skip message.
    const QString& Skip() const
    {
        return FSkip;
    }
    // The folder's names as it holds them, sorted.
    QStringList Names() const
    {
        QStringList names = QDir(FPath).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::Unsorted);
        names.sort();
        return names;
    }

private:
    // Runs the program; its error text when it failed, empty when it succeeded.
    static QString Run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        if (!process.waitForFinished(60000))
            return program + QStringLiteral(" did not finish");
        if (process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
            return {};
        return QString::fromLocal8Bit(process.readAll()).simplified();
    }

    std::unique_ptr<QTemporaryDir> FDir;
    QString FPath;
    QString FSkip;
    bool FMounted = false;
};
