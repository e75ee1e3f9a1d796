#pragma once

#include "NameSteps.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

// The modal dialog "元ファイル名の加工" that edits the steps of one source-name part: the list
// of steps (add, remove, move up and down), the fields of the selected step, and the sample
// name before and after the steps, renewed as the user types. A regular expression that does
// not compile shows the engine's message and keeps OK disabled. The caller prepares it with
// SetSteps, shows it with exec() and, after OK, reads Steps(); it writes nothing anywhere.
class TFormNameSteps : public QDialog
{
    Q_OBJECT

public:
    // The items of ComboBoxKind, in the order of TNameStep::TKind.
    enum TKindItem
    {
        ReplaceItem,
        CharactersItem,
        NormalizeItem,
        CutItem,
    };
    // The items of ComboBoxCut.
    enum TCutItem
    {
        KeepFromStartItem,
        KeepFromEndItem,
        RemoveStartItem,
        RemoveEndItem,
    };

    explicit TFormNameSteps(QWidget* AOwner);

    void SetSteps(const TNameSteps& steps);
    TNameSteps Steps() const { return FSteps; }
    // The name the preview starts from: the dragged item's name without its extension.
    void SetSampleName(const QString& name);

    QListWidget* ListSteps;
    QComboBox* ComboBoxKind;
    QPushButton* ButtonAdd;
    QPushButton* ButtonDelete;
    QPushButton* ButtonUp;
    QPushButton* ButtonDown;
    QStackedWidget* PagesStep;
    QLineEdit* EditFind;
    QLineEdit* EditReplacement;
    QCheckBox* CheckBoxRegex;
    QCheckBox* CheckBoxIgnoreCase;
    QCheckBox* CheckBoxFirstOnly;
    QComboBox* ComboBoxCharacters;
    QComboBox* ComboBoxCut;
    QSpinBox* EditPosition;
    QSpinBox* EditCount;
    QLineEdit* EditSample;
    QLabel* LabelResult;
    QLabel* LabelError;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* CreateListPanel();
    QWidget* CreateStepPanel();
    QWidget* CreateReplacePage();
    QWidget* CreateCharactersPage();
    QWidget* CreateNormalizePage();
    QWidget* CreateCutPage();

    void ActionAddExecute();
    void ActionDeleteExecute();
    void ActionMoveExecute(int offset);
    // The selected step's fields into the controls, and back.
    void ShowStep();
    void StepChange();
    void ListStepsChange();
    // Renews the list's texts, the before → after line, the error line and OK.
    void ShowResult();

    TNameSteps FSteps;
    // While the controls are being filled from a step, their signals change nothing.
    bool FShowing = false;
};
