#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QString>

class QTableWidget;

// The keys of the main window, listed: what each does and the key that does it. Closed with OK,
// Enter or Esc; it stands centred over its window, as the message boxes do.
class TShortcutsDialog : public QDialog
{
    Q_OBJECT

public:
    // rows: the command's caption and its key, in the order they are listed.
    TShortcutsDialog(QWidget* window, const QList<QPair<QString, QString>>& rows);

    QTableWidget* Table() const { return FTable; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* FWindow;
    QTableWidget* FTable;
};
