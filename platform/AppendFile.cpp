#include "AppendFile.h"

#include "SystemPath.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

TAppendFile::~TAppendFile()
{
    Close();
}

namespace {

std::function<void()> beforeNamedForTesting;

// A name beside the batch files that no reader takes for one of them.
QString PassingPath(const QString& folder)
{
    return folder
        + QStringLiteral("/.new-%1-%2.part")
              .arg(QCoreApplication::applicationPid())
              .arg(QRandomGenerator::global()->generate64(), 16, 16, QChar(u'0'));
}

// Called through syscall: older C libraries have no wrapper, and the kernel is what decides.
int RenameNoReplace(const QByteArray& from, const QByteArray& to)
{
    return static_cast<int>(
        syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE));
}

} // namespace

QString TAppendFile::CreateUnnamed(const QString& folder)
{
    Close();
    int descriptor = -1;
#ifdef O_TMPFILE
    // A file without a name at all: a process killed before it is named leaves nothing. It gets
    // its name through /proc.
    if (access("/proc/self/fd", X_OK) == 0) {
        descriptor = open(SystemPath::ToNative(folder).constData(), O_TMPFILE | O_WRONLY | O_APPEND | O_CLOEXEC, 0600);
        // Kernels and file systems without unnamed files say so in one of these ways.
        if (descriptor < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return qt_error_string(errno);
    }
#endif
    for (int attempt = 0; descriptor < 0 && attempt < 100; ++attempt) {
        FPassingPath = PassingPath(folder);
        descriptor = open(SystemPath::ToNative(FPassingPath).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (descriptor < 0 && errno != EEXIST) {
            FPassingPath.clear();
            return qt_error_string(errno);
        }
    }
    if (descriptor < 0) {
        FPassingPath.clear();
        return qt_error_string(EEXIST);
    }
    // Nobody else can hold it yet; a system that refuses the lock all the same must not leave a
    // file that recovery would take for one whose process is gone.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(descriptor);
        if (!FPassingPath.isEmpty())
            unlink(SystemPath::ToNative(FPassingPath).constData());
        FPassingPath.clear();
        return qt_error_string(error);
    }
    FHandle = descriptor;
    FNamed = false;
    return {};
}

QString TAppendFile::GiveName(const QString& path, bool& taken)
{
    taken = false;
    if (beforeNamedForTesting)
        beforeNamedForTesting();
    const QByteArray target = SystemPath::ToNative(path);
    int named = -1;
    if (FPassingPath.isEmpty()) {
        // A link is never made over an existing name.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(FHandle);
        named = linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW);
    } else {
        const QByteArray passing = SystemPath::ToNative(FPassingPath);
        named = RenameNoReplace(passing, target);
        // Some file systems (and old kernels) refuse the flag itself; only then take a link.
        if (named != 0 && (errno == EINVAL || errno == ENOSYS)) {
            named = link(passing.constData(), target.constData());
            if (named == 0)
                unlink(passing.constData());
        }
    }
    if (named != 0) {
        const int error = errno;
        taken = error == EEXIST;
        return qt_error_string(error);
    }
    FPassingPath.clear();
    FNamed = true;
    // The name must outlive a power loss as the content does: the folder's entries go to the disk.
    const qsizetype slash = target.lastIndexOf('/');
    const int folder
        = open(slash < 0 ? "." : target.left(std::max<qsizetype>(slash, 1)).constData(), O_RDONLY | O_CLOEXEC);
    if (folder < 0)
        return qt_error_string(errno);
    const int synced = fsync(folder) == 0 ? 0 : errno;
    close(folder);
    return synced == 0 ? QString() : qt_error_string(synced);
}

void TAppendFile::SetBeforeNamedForTesting(std::function<void()> before)
{
    beforeNamedForTesting = std::move(before);
}

QString TAppendFile::OpenToAppend(const QString& path, bool& busy)
{
    Close();
    busy = false;
    const int descriptor = open(SystemPath::ToNative(path).constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor < 0)
        return qt_error_string(errno);
    // The lock goes with the process that holds it, also when it is killed.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(descriptor);
        busy = error == EWOULDBLOCK;
        return qt_error_string(error);
    }
    FHandle = descriptor;
    return {};
}

QString TAppendFile::Append(const QByteArray& bytes)
{
    const char* left = bytes.constData();
    qsizetype count = bytes.size();
    while (count > 0) {
        const ssize_t written = write(static_cast<int>(FHandle), left, static_cast<size_t>(count));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return qt_error_string(errno);
        }
        left += written;
        count -= written;
    }
    return {};
}

QString TAppendFile::TruncateTo(qint64 size)
{
    return ftruncate(static_cast<int>(FHandle), static_cast<off_t>(size)) == 0 ? QString() : qt_error_string(errno);
}

QString TAppendFile::Sync()
{
    return fdatasync(static_cast<int>(FHandle)) == 0 ? QString() : qt_error_string(errno);
}

void TAppendFile::Close()
{
    if (FHandle != Closed)
        close(static_cast<int>(FHandle));
    FHandle = Closed;
    if (!FNamed && !FPassingPath.isEmpty())
        unlink(SystemPath::ToNative(FPassingPath).constData());
    FPassingPath.clear();
    FNamed = true;
}

namespace StateFolder {

QString Path()
{
    // Only an absolute path counts: a relative one would depend on where the program was started.
    const QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (!state.isEmpty() && QDir::isAbsolutePath(state))
        return QDir::cleanPath(state) + QStringLiteral("/tarvolin");
    return QDir::homePath() + QStringLiteral("/.local/state/tarvolin");
}

QString MakePrivate(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("フォルダ「%1」を作成できません").arg(folder);
    // A folder made earlier by hand may let others in: the journal holds the user's file names.
    if (chmod(SystemPath::ToNative(folder).constData(), 0700) != 0)
        return qt_error_string(errno);
    return {};
}

} // namespace StateFolder
