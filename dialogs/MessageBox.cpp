#include "MessageBox.h"

#include "BusyCursor.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <memory>

namespace {

constexpr TMsgDlgBtn ButtonOrder[] = {TMsgDlgBtn::Yes, TMsgDlgBtn::No, TMsgDlgBtn::OK, TMsgDlgBtn::Cancel};

TModalResult ResultOf(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::Yes:
        return TModalResult::Yes;
    case TMsgDlgBtn::No:
        return TModalResult::No;
    case TMsgDlgBtn::OK:
        return TModalResult::OK;
    case TMsgDlgBtn::Cancel:
        return TModalResult::Cancel;
    }
    return TModalResult::None;
}

QMessageBox::Icon IconOf(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// The outer frame of a top-level widget; for one not yet mapped, its geometry grown by the
// frame margins of reference (the window manager decorates both alike).
QRect OuterFrame(const QWidget* widget, const QWidget* reference)
{
    const QRect frame = widget->frameGeometry();
    if (frame != widget->geometry() || reference == nullptr || reference == widget)
        return frame;
    const QRect referenceFrame = reference->frameGeometry();
    const QRect referenceGeometry = reference->geometry();
    const QMargins margins(
        referenceGeometry.left() - referenceFrame.left(), referenceGeometry.top() - referenceFrame.top(),
        referenceFrame.right() - referenceGeometry.right(), referenceFrame.bottom() - referenceGeometry.bottom());
    return widget->geometry().marginsAdded(margins);
}

struct TSeamState
{
    QList<TModalResult> Answers;
    QList<TShownMessage> Shown;
};

TSeamState& Seam()
{
    static TSeamState state;
    return state;
}

} // namespace

bool IsPositive(TModalResult result)
{
    return result == TModalResult::OK || result == TModalResult::Yes;
}

QString MessageBoxCaption(TMsgDlgType kind)
{
    switch (kind) {
    case TMsgDlgType::Information:
        return QStringLiteral("情報");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("確認");
    case TMsgDlgType::Error:
        return QStringLiteral("エラー");
    }
    return {};
}

QString MessageButtonCaption(TMsgDlgBtn button)
{
    switch (button) {
    case TMsgDlgBtn::Yes:
        return QStringLiteral("はい(&Y)");
    case TMsgDlgBtn::No:
        return QStringLiteral("いいえ(&N)");
    case TMsgDlgBtn::OK:
        return QStringLiteral("OK");
    case TMsgDlgBtn::Cancel:
        return QStringLiteral("キャンセル");
    }
    return {};
}

QList<TMsgDlgBtn> MessageButtonsInOrder(TMsgDlgButtons buttons)
{
    QList<TMsgDlgBtn> result;
    for (TMsgDlgBtn button : ButtonOrder)
        if (buttons.testFlag(button))
            result.append(button);
    return result;
}

TMsgDlgBtn MessageEscapeButton(TMsgDlgButtons buttons)
{
    if (buttons.testFlag(TMsgDlgBtn::Cancel))
        return TMsgDlgBtn::Cancel;
    if (buttons.testFlag(TMsgDlgBtn::No))
        return TMsgDlgBtn::No;
    return TMsgDlgBtn::OK;
}

QPoint CenteredBoxPosition(const QRect& window, const QSize& box)
{
    // C++ integer division truncates toward zero, as the formula asks.
    return QPoint(window.left() + (window.width() - box.width()) / 2,
                  window.top() + (window.height() - box.height()) / 2);
}

void CenterOverWindow(QWidget* dialog, QWidget* window)
{
    if (window == nullptr)
        return;
    QWidget* topLevel = window->window();
    const QRect windowFrame = topLevel->frameGeometry();
    const QRect boxFrame = OuterFrame(dialog, topLevel);
    // move() of a top-level widget places its outer frame.
    dialog->move(CenteredBoxPosition(windowFrame, boxFrame.size()));
}

TMessageBox::TMessageBox(QWidget* window, const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                         TMsgDlgBtn defaultButton)
    : QMessageBox(window)
    , FWindow(window)
{
    setWindowTitle(MessageBoxCaption(kind));
    setIcon(IconOf(kind));
    setTextFormat(Qt::PlainText);
    setText(text);
    if (buttons == TMsgDlgButtons())
        buttons = TMsgDlgBtn::OK;
    // One role for all keeps the buttons in the order they are added, on every platform layout.
    for (TMsgDlgBtn button : MessageButtonsInOrder(buttons)) {
        QPushButton* pushButton = addButton(MessageButtonCaption(button), QMessageBox::ActionRole);
        pushButton->setObjectName(QStringLiteral("MessageButton%1").arg(static_cast<int>(button)));
        FButtons.append({button, pushButton});
    }
    if (QDialogButtonBox* buttonBox = findChild<QDialogButtonBox*>())
        buttonBox->setCenterButtons(true);
    QPushButton* defaultPushButton = Button(defaultButton);
    if (defaultPushButton == nullptr)
        defaultPushButton = FButtons.first().second;
    setDefaultButton(defaultPushButton);
    setEscapeButton(Button(MessageEscapeButton(buttons)));
}

QPushButton* TMessageBox::Button(TMsgDlgBtn button) const
{
    for (const auto& entry : FButtons)
        if (entry.first == button)
            return entry.second;
    return nullptr;
}

TModalResult TMessageBox::Result() const
{
    if (FClosedByWindow)
        return TModalResult::Cancel;
    const QAbstractButton* clicked = clickedButton();
    for (const auto& entry : FButtons)
        if (entry.second == clicked)
            return ResultOf(entry.first);
    return TModalResult::None;
}

// The box's own handlers run no error guard: they are the error report's box, and a failure
// in them could only be reported by another such box. They call nothing but Qt.
void TMessageBox::showEvent(QShowEvent* event)
{
    // QMessageBox sizes itself to its text here; then place it by the formula.
    QMessageBox::showEvent(event);
    if (QDialogButtonBox* buttonBox = findChild<QDialogButtonBox*>())
        buttonBox->setCenterButtons(true);
    CenterOverWindow(this, FWindow);
}

void TMessageBox::closeEvent(QCloseEvent* event)
{
    // The close button of the window answers Cancel, whatever the buttons are. Esc and the
    // buttons click a button before any close event, so they never come here unclicked.
    if (clickedButton() == nullptr)
        FClosedByWindow = true;
    QMessageBox::closeEvent(event);
}

TModalResult ShowMessageCentered(QWidget* window, const QString& text, TMsgDlgType kind, TMsgDlgButtons buttons,
                                 TMsgDlgBtn defaultButton)
{
    // The box waits for the user, also when it comes in the middle of busy work.
    const TBusyCursorPause userTurn;
    TSeamState& seam = Seam();
    if (!seam.Answers.isEmpty()) {
        TShownMessage shown;
        shown.Window = window;
        shown.Text = text;
        shown.Kind = kind;
        shown.Buttons = buttons;
        shown.DefaultButton = defaultButton;
        shown.Caption = MessageBoxCaption(kind);
        for (TMsgDlgBtn button : MessageButtonsInOrder(buttons))
            shown.ButtonCaptions.append(MessageButtonCaption(button));
        seam.Shown.append(shown);
        return seam.Answers.takeFirst();
    }

    // Destroyed on every way out, also when showing it throws.
    auto box = std::make_unique<TMessageBox>(window, text, kind, buttons, defaultButton);
    box->exec();
    return box->Result();
}

void ShowInformation(QWidget* window, const QString& text)
{
    ShowMessageCentered(window, text, TMsgDlgType::Information, TMsgDlgBtn::OK, TMsgDlgBtn::OK);
}

namespace MessageBoxSeam {

void PushAnswer(TModalResult answer)
{
    Seam().Answers.append(answer);
}

int PendingAnswers()
{
    return Seam().Answers.size();
}

const QList<TShownMessage>& Shown()
{
    return Seam().Shown;
}

void Clear()
{
    Seam().Answers.clear();
    Seam().Shown.clear();
}

} // namespace MessageBoxSeam
