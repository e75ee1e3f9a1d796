#include "ValueDialog.h"

#include "DateTimePicker.h"
#include "ErrorReport.h"
#include "FileNameCharacters.h"
#include "MessageBox.h"
#include "NumberBox.h"
#include "TypeCodes.h"
#include "ValueText.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

TValueDialog::TValueDialog(QWidget* AOwner, const QString& caption)
    : QDialog(AOwner)
    , LabelValue(new QLabel(QStringLiteral("値(&V)"), this))
    , EditString(new QLineEdit(this))
    , EditInteger(NewNumberBox(this))
    , EditDateTime(NewDateTimePicker(this))
    , LabelError(new QLabel(FileNameCharacters::RefusedMessage, this))
    , ButtonOK(new QPushButton(QStringLiteral("OK"), this))
    , ButtonCancel(new QPushButton(QStringLiteral("キャンセル"), this))
{
    setWindowTitle(caption);
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);

    // The error line keeps its room while hidden, so the dialog does not jump as the user
    // types; it stays on one line, and the dialog grows to hold it where the font is wide.
    QSizePolicy errorPolicy = LabelError->sizePolicy();
    errorPolicy.setRetainSizeWhenHidden(true);
    LabelError->setSizePolicy(errorPolicy);
    LabelError->hide();

    ButtonOK->setDefault(true);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TValueDialog::ControlData(int TypeCode) const
{
    switch (TypeCode) {
    case TypeCodes::Text:
        return EditString->text();
    case TypeCodes::DateTime:
        return ValueText::WriteDateTime(EditDateTime->dateTime());
    case TypeCodes::Number:
    case TypeCodes::Counter:
        return QString::number(EditInteger->value());
    default:
        return QString();
    }
}

void TValueDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        RunReportingErrors([this] {
            CenterOverWindow(this, parentWidget());
            FormShow();
        });
    }
}

void TValueDialog::FixSize(QSize clientSize)
{
    layout()->activate();
    setFixedSize(clientSize.expandedTo(minimumSizeHint()));
}
