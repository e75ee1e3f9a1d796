#pragma once

#include "Journal.h"

#include <QDialog>
#include <vector>

class QPushButton;
class QTreeWidget;

// The past rename batches of the journal, newest first, and the items of the one selected;
// a batch (also one from an earlier run) is undone from here, and the journal is cleared.
class THistoryDialog : public QDialog
{
    Q_OBJECT

public:
    THistoryDialog(QWidget* window, const TJournal& journal);

    // Reads the journal anew and selects the newest batch.
    void Reload();
    // Undoes the selected batch after a question, with progress when it is long.
    void UndoSelected();
    // Clears the journal after a question.
    void ClearHistory();

    QTreeWidget* BatchList = nullptr;
    QTreeWidget* ItemList = nullptr;
    QPushButton* UndoButton = nullptr;
    QPushButton* ClearButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowItemsOfSelected();
    const TJournalBatch* SelectedBatch() const;

    const TJournal& FJournal;
    QWidget* FWindow;
    std::vector<TJournalBatch> FBatches;
};
