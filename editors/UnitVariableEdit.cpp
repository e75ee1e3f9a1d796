#include "UnitVariableEdit.h"

#include "DateTimeChoice.h"
#include "ErrorReport.h"
#include "FileNameCharacters.h"
#include "TypeCodes.h"
#include "ValueText.h"

#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The items of ComboBoxType, named as in TypeTable, and their type codes.
enum TypeItem
{
    NoTypeItem = -1,
    TextItem = 0,
    DateTimeItem = 1,
    NumberItem = 2,
    CounterItem = 3,
};

const QStringList TypeItemNames {QStringLiteral("𝗔 文字列"), QStringLiteral("📅 日付時刻"), QStringLiteral("𝟭 数値"),
                                 QStringLiteral("𝟭 数値+1")};
constexpr int TypeItemCodes[] {TypeCodes::Text, TypeCodes::DateTime, TypeCodes::Number, TypeCodes::Counter};

// The picker's value before anything sets it.
const QDateTime LayoutDateTime(QDate(2024, 7, 12), QTime(22, 59));

} // namespace

TFormVariableEdit::TFormVariableEdit(QWidget* AOwner)
    : TValueDialog(AOwner, QStringLiteral("変数編集"))
    , LabelName(new QLabel(QStringLiteral("変数名(&N)"), this))
    , EditName(new QLineEdit(QStringLiteral("変数名"), this))
    , LabelType(new QLabel(QStringLiteral("型(&T)"), this))
    , ComboBoxType(new QComboBox(this))
    , ComboBoxDateTime(new QComboBox(this))
    , ActionOK(new QAction(QStringLiteral("OK"), this))
{
    EditString->setText(QStringLiteral("EditString"));

    LabelName->setBuddy(EditName);
    LabelType->setBuddy(ComboBoxType);
    LabelValue->setBuddy(EditString);
    ComboBoxType->addItems(TypeItemNames);
    ComboBoxType->setCurrentIndex(NoTypeItem);
    EditDateTime->setDateTime(LayoutDateTime);
    DateTimeChoice::AddItems(ComboBoxDateTime);
    ComboBoxDateTime->setCurrentIndex(DateTimeChoice::SpecifiedItem);
    ComboBoxDateTime->hide();

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(ButtonOK);
    buttonRow->addWidget(ButtonCancel);

    // The value controls share one row; the setters show those of one type.
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(EditString, 1);
    valueRow->addWidget(ComboBoxDateTime);
    valueRow->addWidget(EditDateTime, 1);
    valueRow->addWidget(EditInteger, 1);

    auto* layout = new QGridLayout(this);
    layout->addWidget(LabelName, 0, 0);
    layout->addWidget(EditName, 0, 1);
    layout->addWidget(LabelType, 1, 0);
    layout->addWidget(ComboBoxType, 1, 1);
    layout->addWidget(LabelValue, 2, 0);
    layout->addLayout(valueRow, 2, 1);
    layout->addWidget(LabelError, 3, 0, 1, 2);
    layout->setRowStretch(4, 1);
    layout->addLayout(buttonRow, 5, 0, 1, 2);
    layout->setColumnStretch(1, 1);

    setTabOrder(EditName, ComboBoxType);
    setTabOrder(ComboBoxType, EditString);
    setTabOrder(EditString, ComboBoxDateTime);
    setTabOrder(ComboBoxDateTime, EditDateTime);
    setTabOrder(EditDateTime, EditInteger);
    setTabOrder(EditInteger, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);

    // The enabling rule is evaluated after every change of what it reads.
    const auto okUpdate = [this] { RunReportingErrors([this] { ActionOKUpdate(); }); };
    connect(EditName, &QLineEdit::textChanged, this, okUpdate);
    connect(ComboBoxType, qOverload<int>(&QComboBox::currentIndexChanged), this, okUpdate);
    connect(EditString, &QLineEdit::textChanged, this, [this] { RunReportingErrors([this] { EditStringChange(); }); });
    // activated, not currentIndexChanged: the setters choose items too, and must not recurse.
    connect(ComboBoxType, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { RunReportingErrors([&] { ComboBoxTypeChange(index); }); });
    connect(ComboBoxDateTime, qOverload<int>(&QComboBox::activated), this,
            [this] { RunReportingErrors([this] { ComboBoxDateTimeChange(); }); });
    connect(ActionOK, &QAction::changed, this,
            [this] { RunReportingErrors([this] { ButtonOK->setEnabled(ActionOK->isEnabled()); }); });
    connect(ButtonOK, &QPushButton::clicked, ActionOK, &QAction::trigger);
    connect(ActionOK, &QAction::triggered, this, &QDialog::accept);

    ActionOKUpdate();
    FixSize(QSize(337, 180));
}

TModalResult TFormVariableEdit::ShowNew()
{
    LabelType->setEnabled(true);
    ComboBoxType->setEnabled(true);
    ComboBoxType->setCurrentIndex(NoTypeItem);
    for (QWidget* hidden :
         {static_cast<QWidget*>(LabelValue), static_cast<QWidget*>(EditString), static_cast<QWidget*>(ComboBoxDateTime),
          static_cast<QWidget*>(EditDateTime), static_cast<QWidget*>(EditInteger)})
        hidden->hide();
    ComboBoxDateTime->setCurrentIndex(DateTimeChoice::SpecifiedItem);
    EditString->setText(QStringLiteral("値"));
    EditInteger->setValue(0);
    return ShowModal();
}

TModalResult TFormVariableEdit::ShowEdit()
{
    LabelType->setEnabled(false);
    ComboBoxType->setEnabled(false);
    return ShowModal();
}

TModalResult TFormVariableEdit::ShowModal()
{
    return exec() == QDialog::Accepted ? TModalResult::OK : TModalResult::Cancel;
}

int TFormVariableEdit::GetTypeCode() const
{
    const int item = ComboBoxType->currentIndex();
    if (item < 0 || item >= static_cast<int>(std::size(TypeItemCodes)))
        return TypeCodes::None;
    return TypeItemCodes[item];
}

void TFormVariableEdit::SetStringEdit(const QString& Text)
{
    ComboBoxType->setCurrentIndex(TextItem);
    EditString->setText(Text);
    ShowValueControl(EditString);
}

void TFormVariableEdit::SetIntegerEdit(const QString& Value)
{
    SetNumberEdit(NumberItem, Value);
}

void TFormVariableEdit::SetCounterEdit(const QString& Value)
{
    SetNumberEdit(CounterItem, Value);
}

void TFormVariableEdit::SetNumberEdit(int typeItem, const QString& Value)
{
    // Read first: a damaged value leaves the dialog as it was.
    const qint32 number = ValueText::ReadInteger(Value);
    ComboBoxType->setCurrentIndex(typeItem);
    EditInteger->setValue(number);
    ShowValueControl(EditInteger);
}

void TFormVariableEdit::SetDateTimeEdit(const QString& dt)
{
    const DateTimeChoice::TItem item = DateTimeChoice::ItemOf(dt);
    // Read first: a damaged value leaves the dialog as it was. The picker keeps its date for
    // the other choices.
    if (item == DateTimeChoice::SpecifiedItem)
        EditDateTime->setDateTime(ValueText::ReadDateTime(dt));
    ComboBoxType->setCurrentIndex(DateTimeItem);
    ComboBoxDateTime->setCurrentIndex(item);
    ShowValueControl(ComboBoxDateTime);
}

void TFormVariableEdit::ShowValueControl(QWidget* control)
{
    EditString->setVisible(control == EditString);
    EditInteger->setVisible(control == EditInteger);
    ComboBoxDateTime->setVisible(control == ComboBoxDateTime);
    EditDateTime->setVisible(control == ComboBoxDateTime
                             && ComboBoxDateTime->currentIndex() == DateTimeChoice::SpecifiedItem);
    LabelValue->show();
    LabelValue->setBuddy(control);
}

QString TFormVariableEdit::ResultData() const
{
    const int item = ComboBoxDateTime->currentIndex();
    if (GetTypeCode() == TypeCodes::DateTime && item != DateTimeChoice::SpecifiedItem)
        return DateTimeChoice::DataOf(static_cast<DateTimeChoice::TItem>(item));
    return ControlData(GetTypeCode());
}

void TFormVariableEdit::FormShow()
{
    switch (ComboBoxType->currentIndex()) {
    case TextItem:
        EditString->setFocus();
        EditString->selectAll();
        break;
    case DateTimeItem:
        if (EditDateTime->isHidden())
            ComboBoxDateTime->setFocus();
        else
            EditDateTime->setFocus();
        break;
    case NumberItem:
    case CounterItem:
        EditInteger->setFocus();
        EditInteger->selectAll();
        break;
    default:
        // Typing replaces the prefilled name.
        EditName->setFocus();
        EditName->selectAll();
        break;
    }
}

void TFormVariableEdit::ComboBoxTypeChange(int index)
{
    // Each value control keeps what was typed into it, so a change of type loses nothing.
    switch (index) {
    case TextItem:
        SetStringEdit(EditString->text());
        break;
    case DateTimeItem: {
        const auto item = static_cast<DateTimeChoice::TItem>(ComboBoxDateTime->currentIndex());
        SetDateTimeEdit(item == DateTimeChoice::SpecifiedItem ? ValueText::WriteDateTime(EditDateTime->dateTime())
                                                              : DateTimeChoice::DataOf(item));
        break;
    }
    case NumberItem:
        SetIntegerEdit(QString::number(EditInteger->value()));
        break;
    case CounterItem:
        SetCounterEdit(QString::number(EditInteger->value()));
        break;
    default:
        break;
    }
}

void TFormVariableEdit::ComboBoxDateTimeChange()
{
    EditDateTime->setVisible(ComboBoxDateTime->currentIndex() == DateTimeChoice::SpecifiedItem);
}

void TFormVariableEdit::EditStringChange()
{
    LabelError->setVisible(!FileNameCharacters::Passes(EditString->text()));
    ActionOKUpdate();
}

void TFormVariableEdit::ActionOKUpdate()
{
    ActionOK->setEnabled(ComboBoxType->currentIndex() != NoTypeItem && !EditName->text().isEmpty()
                         && LabelError->isHidden());
}
