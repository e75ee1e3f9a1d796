#include "QtOwnSettings.h"

#include <QSettings>
#include <QStringList>
#include <QVariant>

namespace QtOwnSettings {

#ifdef _WIN32

namespace {

// Where QSettings(QSettings::UserScope, "QtProject") keeps its values, and the group Qt's file
// dialog writes.
const char* const Software = "HKEY_CURRENT_USER\\Software";
const char* const QtProjectKey = "QtProject";
const char* const FileDialogGroup = "OrganizationDefaults/FileDialog";

} // namespace

void KeepUnchangedDuring(const std::function<void()>& work)
{
    // The registry has no path to point elsewhere: what is there is noted and put back.
    QSettings software(QString::fromLatin1(Software), QSettings::NativeFormat);
    const bool keyExisted = software.childGroups().contains(QString::fromLatin1(QtProjectKey));
    QSettings qtProject(QString::fromLatin1(Software) + u'\\' + QString::fromLatin1(QtProjectKey),
                        QSettings::NativeFormat);
    qtProject.beginGroup(QString::fromLatin1(FileDialogGroup));
    QList<std::pair<QString, QVariant>> before;
    for (const QString& key : qtProject.allKeys())
        before.append({key, qtProject.value(key)});

    struct TRestore
    {
        std::function<void()> Run;
        ~TRestore() { Run(); }
    } restore {[&] {
        qtProject.sync(); // sees what Qt wrote meanwhile through its own QSettings
        qtProject.remove(QString());
        for (const auto& [key, value] : before)
            qtProject.setValue(key, value);
        qtProject.sync();
        if (!keyExisted) {
            software.remove(QString::fromLatin1(QtProjectKey));
            software.sync();
        }
    }};
    work();
}

#else

void KeepUnchangedDuring(const std::function<void()>& work)
{
    // The folder Qt looks in for its own settings becomes a path no file can be read from or
    // made in.
    const QString nowhere = QStringLiteral("/dev/null");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
    }
    work();
}

#endif

} // namespace QtOwnSettings
