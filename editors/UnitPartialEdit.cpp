#include "UnitPartialEdit.h"

#include "Clock.h"
#include "ErrorReport.h"
#include "FileNameCharacters.h"
#include "TypeCodes.h"
#include "ValueText.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFormPartialEdit::TFormPartialEdit(QWidget* AOwner)
    : TValueDialog(AOwner, QStringLiteral("部品編集"))
    , ComboBoxDateTime(new QComboBox(this))
    , ComboBoxVariable(new QComboBox(this))
{
    ComboBoxVariable->setObjectName(QStringLiteral("ComboBoxVariable"));
    ComboBoxVariable->addItem(QStringLiteral("なし"), qint64(0));
    auto* labelVariable = new QLabel(QStringLiteral("変数(&L)"), this);
    labelVariable->setBuddy(ComboBoxVariable);
    DateTimeChoice::AddItems(ComboBoxDateTime);
    ComboBoxDateTime->setCurrentIndex(RunTimeItem);
    for (QWidget* valueControl : {static_cast<QWidget*>(EditString), static_cast<QWidget*>(EditInteger),
                                  static_cast<QWidget*>(ComboBoxDateTime), static_cast<QWidget*>(EditDateTime)})
        valueControl->hide();
    ButtonOK->setEnabled(false);

    // The text, number and choice controls take the same place; only the prepared ones show.
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(EditString, 1);
    valueRow->addWidget(EditInteger, 1);
    valueRow->addWidget(ComboBoxDateTime);
    valueRow->addWidget(EditDateTime, 1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(ButtonOK);
    buttonRow->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LabelValue);
    layout->addLayout(valueRow);
    layout->addWidget(LabelError);
    auto* variableRow = new QHBoxLayout;
    variableRow->addWidget(labelVariable);
    variableRow->addWidget(ComboBoxVariable, 1);
    layout->addLayout(variableRow);
    layout->addStretch();
    layout->addLayout(buttonRow);

    // Tab follows the row as it reads: the choice of what a date stands for before its date; the
    // variable a part may stand for after the values.
    setTabOrder(EditString, EditInteger);
    setTabOrder(EditInteger, ComboBoxDateTime);
    setTabOrder(ComboBoxDateTime, EditDateTime);
    setTabOrder(EditDateTime, ComboBoxVariable);
    setTabOrder(ComboBoxVariable, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);

    connect(EditString, &QLineEdit::textChanged, this, [this] { RunReportingErrors([this] { EditStringChange(); }); });
    const auto valueChanged = [this] { RunReportingErrors([this] { EditChange(); }); };
    connect(EditInteger, qOverload<int>(&QSpinBox::valueChanged), this, valueChanged);
    connect(EditDateTime, &QDateTimeEdit::dateTimeChanged, this, valueChanged);
    // activated, not currentIndexChanged: only the user's pick counts as a change.
    connect(ComboBoxDateTime, qOverload<int>(&QComboBox::activated), this,
            [this] { RunReportingErrors([this] { ComboBoxDateTimeChange(); }); });
    connect(ComboBoxVariable, qOverload<int>(&QComboBox::activated), this,
            [this] { RunReportingErrors([this] { ComboBoxVariableChange(); }); });
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);

    FixSize(QSize(334, 128));
}

void TFormPartialEdit::SetStringEdit(const QString& Text)
{
    EditString->setText(Text);
    // setText signals only a different text; the rule must hold for the initial text as well.
    EditStringChange();
    EditString->show();
    LabelValue->setBuddy(EditString);
}

void TFormPartialEdit::SetIntegerEdit(int Value)
{
    ShowNumberBox(Value);
}

void TFormPartialEdit::SetCounterEdit(int Value)
{
    ShowNumberBox(Value);
}

void TFormPartialEdit::ShowNumberBox(int Value)
{
    EditInteger->setValue(Value);
    EditInteger->show();
    LabelValue->setBuddy(EditInteger);
}

void TFormPartialEdit::SetDateTimeEdit(const QString& dt)
{
    const DateTimeChoice::TItem item = DateTimeChoice::ItemOf(dt);
    if (item != DateTimeChoice::SpecifiedItem) {
        ComboBoxDateTime->setCurrentIndex(item);
        EditDateTime->setDateTime(Clock::Now());
        EditDateTime->hide();
    } else {
        // Read first: a damaged value leaves the dialog as it was.
        const QDateTime value = ValueText::ReadDateTime(dt);
        ComboBoxDateTime->setCurrentIndex(SpecifiedItem);
        EditDateTime->setDateTime(value);
        EditDateTime->show();
    }
    ComboBoxDateTime->show();
    LabelValue->setBuddy(ComboBoxDateTime);
}

QString TFormPartialEdit::ResultData(int TypeCode) const
{
    const int item = ComboBoxDateTime->currentIndex();
    if (TypeCode == TypeCodes::DateTime && item != SpecifiedItem)
        return DateTimeChoice::DataOf(static_cast<DateTimeChoice::TItem>(item));
    return ControlData(TypeCode);
}

void TFormPartialEdit::SetVariableChoices(const QList<QPair<qint64, QString>>& variables)
{
    while (ComboBoxVariable->count() > 1)
        ComboBoxVariable->removeItem(1);
    for (const auto& [vId, name] : variables)
        ComboBoxVariable->addItem(name, vId);
    ComboBoxVariable->setCurrentIndex(0);
}

qint64 TFormPartialEdit::ChosenVariableId() const
{
    return ComboBoxVariable->currentData().toLongLong();
}

void TFormPartialEdit::FormShow()
{
    // Whatever the setters did, the user has to change something before OK counts.
    ButtonOK->setEnabled(false);
    for (QWidget* control : {static_cast<QWidget*>(EditString), static_cast<QWidget*>(EditDateTime),
                             static_cast<QWidget*>(ComboBoxDateTime), static_cast<QWidget*>(EditInteger)}) {
        if (!control->isHidden()) {
            control->setFocus();
            break;
        }
    }
}

void TFormPartialEdit::EditStringChange()
{
    ButtonOK->setEnabled(FileNameCharacters::Passes(EditString->text()));
    LabelError->setVisible(!ButtonOK->isEnabled());
}

void TFormPartialEdit::EditChange()
{
    ButtonOK->setEnabled(true);
}

void TFormPartialEdit::ComboBoxDateTimeChange()
{
    EditDateTime->setVisible(ComboBoxDateTime->currentIndex() == SpecifiedItem);
    ButtonOK->setEnabled(true);
}

void TFormPartialEdit::ComboBoxVariableChange()
{
    // A linked part takes the variable's value: its own value has nothing to say meanwhile.
    const bool own = ChosenVariableId() == 0;
    for (QWidget* control : {static_cast<QWidget*>(EditString), static_cast<QWidget*>(EditDateTime),
                             static_cast<QWidget*>(ComboBoxDateTime), static_cast<QWidget*>(EditInteger)})
        control->setEnabled(own);
    ButtonOK->setEnabled(!own || LabelError->isHidden());
}
