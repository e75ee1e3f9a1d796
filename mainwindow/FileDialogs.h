#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What a file dialog remembers between uses: the chosen file and the folder it opens in.
struct TFileDialogState
{
    QString FileName;
    QString InitialDir;
};

// The open and save dialogs of project files ("Tarvolin プロジェクト (*.tvx)", default extension
// "tvx"), and the dialogs that pick items to rename. Every file dialog of the program goes
// through here.
namespace FileDialogs {

// The chosen path, or an empty text when the dialog was cancelled. The open dialog accepts
// only an existing file; the save dialog asks before overwriting one.
QString ExecuteOpen(QWidget* parent, const TFileDialogState& state);
QString ExecuteSave(QWidget* parent, const TFileDialogState& state);

// The items to rename: several existing files of any kind, or one folder. Empty when cancelled.
// They start in the user's documents folder every time: nothing of a former choice is kept.
QStringList ExecutePickFiles(QWidget* parent);
QStringList ExecutePickFolder(QWidget* parent);

// Test seam: queues an answer; while answers are queued, a dialog shows nothing and takes
// the oldest one as the chosen path (empty: cancelled). A pick takes all of fileNames.
void SetNextFileName(const QString& fileName);
void SetNextFileNames(const QStringList& fileNames);
void ClearNextFileNames();
// How many dialogs ran (or were answered) since the program started.
int ExecutedCount();

} // namespace FileDialogs
