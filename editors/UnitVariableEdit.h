#pragma once

#include "MessageBox.h"
#include "ValueDialog.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;

// The modal dialog "変数編集" that gives a shared variable its name, type and value. It writes
// nothing itself: VariableNew and VariableEdit (VariableCommands.h) prepare it, show it and
// write what it holds after OK.
class TFormVariableEdit : public TValueDialog
{
    Q_OBJECT

public:
    explicit TFormVariableEdit(QWidget* AOwner);

    // For a new variable: the type can be chosen and nothing is chosen yet, no value control
    // shows, the text value becomes "値" and the number 0. Shows the dialog modally.
    TModalResult ShowNew();
    // For an existing variable, after its name and one setter: the type cannot change.
    TModalResult ShowEdit();

    // The type code of the chosen type item; 0 when none is chosen.
    int GetTypeCode() const;

    // Each setter chooses its type item and shows its value control alone.
    void SetStringEdit(const QString& Text);
    // The number setters take the value as text; they throw ConversionError for text that is
    // not a whole number, and bring the value into 0..2147483647.
    void SetIntegerEdit(const QString& Value);
    void SetCounterEdit(const QString& Value);
    // Shows the date-time choice list: "指定日時" with the picker at dt; for an empty dt
    // "実行時日時", for "撮影日時" or "更新日時" that choice, each without the picker. Throws
    // ConversionError when dt is none of these and not a date-time text.
    void SetDateTimeEdit(const QString& dt);

    // The value of the chosen type as the variable stores it: the text; the date-time text,
    // empty for "実行時日時", "撮影日時" and "更新日時" as they are; or decimal digits.
    QString ResultData() const;

    QLabel* LabelName;
    QLineEdit* EditName;
    QLabel* LabelType;
    QComboBox* ComboBoxType;
    // What a date-time value stands for (DateTimeChoice.h); a new variable starts on "指定日時".
    QComboBox* ComboBoxDateTime;
    QAction* ActionOK;

protected:
    void FormShow() override;

private:
    void ComboBoxTypeChange(int index);
    void ComboBoxDateTimeChange();
    void EditStringChange();
    void ActionOKUpdate();
    void ShowValueControl(QWidget* control);
    void SetNumberEdit(int typeItem, const QString& Value);
    TModalResult ShowModal();
};
