#include "DataFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {

QString DataBeside(const QString& programFolder)
{
#ifdef Q_OS_WIN
    return QDir::cleanPath(programFolder);
#else
    return QDir::cleanPath(programFolder + QStringLiteral("/../share/tarvolin"));
#endif
}

} // namespace

namespace DataFolder {

QString ExamplesBeside(const QString& programFolder)
{
    return DataBeside(programFolder) + QStringLiteral("/examples");
}

QString UserGuideBeside(const QString& programFolder)
{
    return DataBeside(programFolder) + QStringLiteral("/guide/user-guide.md");
}

QString Examples()
{
    return ExamplesBeside(QCoreApplication::applicationDirPath());
}

QString UserGuide()
{
    return UserGuideBeside(QCoreApplication::applicationDirPath());
}

} // namespace DataFolder
