#include "FileDialogs.h"

#include <QFileDialog>
#include <QSettings>
#include <QStringList>

namespace {

// Qt's file dialog keeps its history, last folder and view mode in the user's
// "QtProject.conf", and nothing turns that off. The program keeps no settings, also none that
// Qt would keep on its behalf: the folder Qt looks in for its own settings becomes a path no
// file can be read from or made in. (Where the desktop gives a native dialog it is used, and
// that one keeps nothing of ours either.)
void KeepNoQtSettings()
{
    const QString nowhere = QStringLiteral("/dev/null");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
    }
}

QStringList& NextFileNames()
{
    static QStringList next;
    return next;
}

int& Executed()
{
    static int count = 0;
    return count;
}

QString Execute(QWidget* parent, const TFileDialogState& state, QFileDialog::AcceptMode mode)
{
    ++Executed();
    if (!NextFileNames().isEmpty())
        return NextFileNames().takeFirst();
    KeepNoQtSettings();
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Tarvolin files (*.tvx)"));
    dialog.setDefaultSuffix(QStringLiteral("tvx"));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!state.InitialDir.isEmpty())
        dialog.setDirectory(state.InitialDir);
    if (!state.FileName.isEmpty())
        dialog.selectFile(state.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

namespace FileDialogs {

QString ExecuteOpen(QWidget* parent, const TFileDialogState& state)
{
    return Execute(parent, state, QFileDialog::AcceptOpen);
}

QString ExecuteSave(QWidget* parent, const TFileDialogState& state)
{
    return Execute(parent, state, QFileDialog::AcceptSave);
}

void ClearNextFileNames()
{
    NextFileNames().clear();
}

void SetNextFileName(const QString& fileName)
{
    NextFileNames().append(fileName);
}

int ExecutedCount()
{
    return Executed();
}

} // namespace FileDialogs
