#pragma once

#include <QFlags>
#include <QList>
#include <QMessageBox>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

// The kinds of message box the program shows. Error is the application's error
// report (ErrorReport.h); the windows themselves use Information and Confirmation.
enum class TMsgDlgType
{
    Information, // "情報", the information icon
    Confirmation, // "確認", the question icon
    Error, // "エラー", the critical icon
};

enum class TMsgDlgBtn
{
    Yes = 0x1,
    No = 0x2,
    OK = 0x4,
    Cancel = 0x8,
};
Q_DECLARE_FLAGS(TMsgDlgButtons, TMsgDlgBtn)
Q_DECLARE_OPERATORS_FOR_FLAGS(TMsgDlgButtons)

enum class TModalResult
{
    None,
    Yes,
    No,
    OK,
    Cancel,
};

// OK and Yes are positive; everything else is not.
bool IsPositive(TModalResult result);

// Captions as the user sees them.
QString MessageBoxCaption(TMsgDlgType kind);
QString MessageButtonCaption(TMsgDlgBtn button);
// The buttons of a set in the fixed order Yes, No, OK, Cancel.
QList<TMsgDlgBtn> MessageButtonsInOrder(TMsgDlgButtons buttons);
// The button that Esc presses: Cancel if present, else No, else OK.
TMsgDlgBtn MessageEscapeButton(TMsgDlgButtons buttons);

// Top-left of a box of outer size box centred over a window of outer geometry window,
// both in screen coordinates. Each division is truncated toward zero and the result is not
// moved onto the screen: a window 300 wide at left 100 and a box 401 wide give left 50.
QPoint CenteredBoxPosition(const QRect& window, const QSize& box);

// Places dialog (before or while it is shown) centred over window by CenteredBoxPosition,
// using the outer frames of both. The frame of a window not yet mapped is estimated from
// the frame of window.
void CenterOverWindow(QWidget* dialog, QWidget* window);

// The platform message box with the program's captions, kinds, button order, default,
// Esc and close-button rules. ShowMessageCentered builds one for each call; tests build
// one directly to look at it and answer it.
class TMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    TMessageBox(QWidget* window, const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                TMsgDlgBtn defaultButton);

    // The button of the set, or null when it is not in the set.
    QPushButton* Button(TMsgDlgBtn button) const;
    // The result of the button pressed; Cancel when the box was closed with its close button;
    // None while the box is open.
    TModalResult Result() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* FWindow;
    QList<QPair<TMsgDlgBtn, QPushButton*>> FButtons;
    bool FClosedByWindow = false;
};

// Shows a modal message box centred over window and returns the result of the button
// pressed. The only way the program shows a message box.
TModalResult ShowMessageCentered(QWidget* window, const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                 TMsgDlgBtn defaultButton);
// ShowMessageCentered with kind information, the single button OK as default.
void ShowInformation(QWidget* window, const QString& text);

// Test seam: while answers are queued, ShowMessageCentered shows nothing, records what it
// would have shown and returns the next answer.
struct TShownMessage
{
    QWidget* Window = nullptr;
    QString Text;
    TMsgDlgType Kind = TMsgDlgType::Information;
    TMsgDlgButtons Buttons;
    TMsgDlgBtn DefaultButton = TMsgDlgBtn::OK;
    QString Caption; // the window caption it would have had
    QStringList ButtonCaptions; // in the order they would have stood
};

namespace MessageBoxSeam {
void PushAnswer(TModalResult answer);
int PendingAnswers();
// Everything answered through the seam since the last Clear, oldest first.
const QList<TShownMessage>& Shown();
// Drops queued answers and the record.
void Clear();
} // namespace MessageBoxSeam
