#include "AppendFile.h"

#include "SystemPath.h"

#include <QDir>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

TAppendFile::~TAppendFile()
{
    Close();
}

QString TAppendFile::Create(const QString& path)
{
    Close();
    const int descriptor
        = open(SystemPath::ToNative(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return qt_error_string(errno);
    // Nobody else has it yet: the lock is granted at once.
    flock(descriptor, LOCK_EX | LOCK_NB);
    FHandle = descriptor;
    return {};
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
