#pragma once

#include "DateTimeChoice.h"
#include "ValueDialog.h"

class QComboBox;

// The modal dialog "部品編集" that edits the own value of one unlinked part: a text, a
// date-time (or the time of the rename) or a number. The caller prepares it with exactly one
// setter, shows it with exec() and, after OK, reads the value back (ResultData). The dialog
// writes nothing anywhere.
class TFormPartialEdit : public TValueDialog
{
    Q_OBJECT

public:
    // The items of ComboBoxDateTime (DateTimeChoice.h).
    static constexpr int RunTimeItem = DateTimeChoice::RunTimeItem;
    static constexpr int SpecifiedItem = DateTimeChoice::SpecifiedItem;
    static constexpr int TakenItem = DateTimeChoice::TakenItem;
    static constexpr int ModifiedItem = DateTimeChoice::ModifiedItem;

    explicit TFormPartialEdit(QWidget* AOwner);

    // Shows the text field with Text; the error line already follows the text.
    void SetStringEdit(const QString& Text);
    // Shows the number box with Value (brought into 0..2147483647).
    void SetIntegerEdit(int Value);
    void SetCounterEdit(int Value);
    // Shows the choice list: "指定日時" with the picker at dt, or, for an empty dt,
    // "実行時日時", and for dt "撮影日時" or "更新日時" that choice, each with the picker
    // hidden at the current date and time. Throws ConversionError when dt is none of these and
    // not a date-time text.
    void SetDateTimeEdit(const QString& dt);

    // The value as the part stores it, for the type the dialog was prepared for: the text (2);
    // empty for "実行時日時", "撮影日時" and "更新日時" as they are, else the date-time text
    // (3); decimal digits (4, 5).
    QString ResultData(int TypeCode) const;

    // The variables the part may be linked to instead of its own value (id and name, the link
    // rule already applied): the list offers "なし" first, then these. The link is one pick
    // away from the keyboard, where a drag needs the mouse.
    void SetVariableChoices(const QList<QPair<qint64, QString>>& variables);
    // The variable chosen for the part; 0 for "なし".
    qint64 ChosenVariableId() const;

    QComboBox* ComboBoxDateTime;
    QComboBox* ComboBoxVariable;

protected:
    void FormShow() override;

private:
    void EditStringChange();
    void EditChange();
    void ComboBoxDateTimeChange();
    void ComboBoxVariableChange();
    void ShowNumberBox(int Value);
};
