#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace DataFolder {

QString Examples()
{
    const QString program = QCoreApplication::applicationDirPath();
#ifdef Q_OS_WIN
    return QDir::cleanPath(program + QStringLiteral("/examples"));
#else
    return QDir::cleanPath(program + QStringLiteral("/../share/tarvolin/examples"));
#endif
}

} // namespace DataFolder
