#include "FileDialogs.h"

#include "QtOwnSettings.h"

#include <QFileDialog>
#include <QStringList>

namespace {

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

// Where the desktop gives a native dialog it is used; Qt's own is used elsewhere.
QString ShowDialog(QWidget* parent, const TFileDialogState& state, QFileDialog::AcceptMode mode)
{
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

QString Execute(QWidget* parent, const TFileDialogState& state, QFileDialog::AcceptMode mode)
{
    ++Executed();
    if (!NextFileNames().isEmpty())
        return NextFileNames().takeFirst();
    QString chosen;
    QtOwnSettings::KeepUnchangedDuring([&] { chosen = ShowDialog(parent, state, mode); });
    return chosen;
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
