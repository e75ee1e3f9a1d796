#pragma once

#include <QDialog>

class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// What the part value dialog and the variable dialog share: the value label, the three value
// controls, the error line of the file-name character check, OK and キャンセル, the editors'
// font, and the place centred over the owner when shown.
class TValueDialog : public QDialog
{
    Q_OBJECT

public:
    QLabel* LabelValue;
    QLineEdit* EditString;
    QSpinBox* EditInteger;
    QDateTimeEdit* EditDateTime;
    QLabel* LabelError;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    TValueDialog(QWidget* AOwner, const QString& caption);

    // The value of the controls as Data of the type: the text (2), the picker's date-time
    // text (3), decimal digits (4, 5); empty for anything else.
    QString ControlData(int TypeCode) const;
    // Runs once each time the dialog is shown, after it has been placed.
    virtual void FormShow() = 0;

    void showEvent(QShowEvent* event) override;
    // Fixes the size at clientSize, or larger where the layout needs more room (a font with
    // wider glyphs than the one the size was chosen for).
    void FixSize(QSize clientSize);
};
