#include "ShortcutsDialog.h"

#include "MessageBox.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TShortcutsDialog::TShortcutsDialog(QWidget* window, const QList<QPair<QString, QString>>& rows)
    : QDialog(window)
    , FWindow(window)
    , FTable(new QTableWidget(static_cast<int>(rows.size()), 2, this))
{
    setObjectName(QStringLiteral("ShortcutsDialog"));
    setWindowTitle(QStringLiteral("キーボード ショートカット"));
    FTable->setObjectName(QStringLiteral("ShortcutsTable"));
    FTable->setAccessibleName(QStringLiteral("キーボード ショートカット"));
    FTable->setHorizontalHeaderLabels({QStringLiteral("操作"), QStringLiteral("キー")});
    FTable->verticalHeader()->hide();
    FTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTable->setWordWrap(false);
    for (int row = 0; row < rows.size(); ++row) {
        FTable->setItem(row, 0, new QTableWidgetItem(rows.at(row).first));
        FTable->setItem(row, 1, new QTableWidgetItem(rows.at(row).second));
    }
    FTable->resizeColumnsToContents();
    FTable->horizontalHeader()->setStretchLastSection(true);

    auto* buttons = new QDialogButtonBox(this);
    buttons->setCenterButtons(true);
    QPushButton* ok = buttons->addButton(MessageButtonCaption(TMsgDlgBtn::OK), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTable, 1);
    layout->addWidget(buttons);
    // Every row in sight: the table's own width and the rows' height, within reason.
    const int width = FTable->horizontalHeader()->length() + 2 * FTable->frameWidth() + 40;
    const int height = FTable->horizontalHeader()->height() + FTable->verticalHeader()->length()
        + 2 * FTable->frameWidth() + buttons->sizeHint().height() + 40;
    resize(std::max(width, 360), std::min(std::max(height, 240), 640));
}

void TShortcutsDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    CenterOverWindow(this, FWindow);
}
