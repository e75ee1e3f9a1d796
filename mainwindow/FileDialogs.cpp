#include "FileDialogs.h"

#include "QtOwnSettings.h"

#include <QFileDialog>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <functional>

namespace {

QList<QStringList>& NextAnswers()
{
    static QList<QStringList> next;
    return next;
}

int& Executed()
{
    static int count = 0;
    return count;
}

// Qt's own dialog opens at the size of its few widgets, too small for a folder of photos: it
// opens as large as the window it belongs to, at least 760 by 520, within the screen.
void GiveUsefulSize(QFileDialog& dialog, QWidget* parent)
{
    QSize size(760, 520);
    if (parent)
        size = size.expandedTo(parent->window()->size());
    if (const QScreen* screen = parent ? parent->screen() : dialog.screen())
        size = size.boundedTo(screen->availableGeometry().size() * 9 / 10);
    dialog.resize(size);
}

// Where the desktop gives a native dialog it is used; Qt's own is used elsewhere.
QString ShowDialog(QWidget* parent, const TFileDialogState& state, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent,
                       mode == QFileDialog::AcceptOpen ? QStringLiteral("プロジェクトを開く")
                                                       : QStringLiteral("名前を付けて保存"));
    GiveUsefulSize(dialog, parent);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Tarvolin プロジェクト (*.tvx)"));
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

QStringList PickItems(QWidget* parent, QFileDialog::FileMode mode)
{
    QFileDialog dialog(parent,
                       mode == QFileDialog::Directory ? QStringLiteral("名前を変更するフォルダーを選ぶ")
                                                      : QStringLiteral("名前を変更する項目を選ぶ"));
    GiveUsefulSize(dialog, parent);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mode);
    dialog.setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// Every dialog runs here: it counts, takes a queued answer, and keeps Qt's own settings.
QStringList Execute(const std::function<QStringList()>& show)
{
    ++Executed();
    if (!NextAnswers().isEmpty())
        return NextAnswers().takeFirst();
    QStringList chosen;
    QtOwnSettings::KeepUnchangedDuring([&] { chosen = show(); });
    return chosen;
}

QString ExecuteProjectDialog(QWidget* parent, const TFileDialogState& state, QFileDialog::AcceptMode mode)
{
    const QStringList chosen = Execute([&] {
        const QString path = ShowDialog(parent, state, mode);
        return path.isEmpty() ? QStringList() : QStringList {path};
    });
    return chosen.value(0);
}

} // namespace

namespace FileDialogs {

QString ExecuteOpen(QWidget* parent, const TFileDialogState& state)
{
    return ExecuteProjectDialog(parent, state, QFileDialog::AcceptOpen);
}

QString ExecuteSave(QWidget* parent, const TFileDialogState& state)
{
    return ExecuteProjectDialog(parent, state, QFileDialog::AcceptSave);
}

QStringList ExecutePickFiles(QWidget* parent)
{
    return Execute([parent] { return PickItems(parent, QFileDialog::ExistingFiles); });
}

QStringList ExecutePickFolder(QWidget* parent)
{
    return Execute([parent] { return PickItems(parent, QFileDialog::Directory); });
}

void ClearNextFileNames()
{
    NextAnswers().clear();
}

void SetNextFileName(const QString& fileName)
{
    NextAnswers().append(fileName.isEmpty() ? QStringList() : QStringList {fileName});
}

void SetNextFileNames(const QStringList& fileNames)
{
    NextAnswers().append(fileNames);
}

int ExecutedCount()
{
    return Executed();
}

} // namespace FileDialogs
