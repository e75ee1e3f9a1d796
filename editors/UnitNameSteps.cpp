#include "UnitNameSteps.h"

#include "ErrorReport.h"
#include "MessageBox.h"
#include "NameStepApply.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The page shown while there is no step to edit.
constexpr int EmptyPage = 4;
// More characters than a file name can hold.
constexpr int MaxCutNumber = 999;

QLabel* NewBuddyLabel(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

QLabel* NewNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// A new step of a kind, with the fields it starts from.
TNameStep NewStep(int kind)
{
    TNameStep step;
    step.Kind = TNameStep::TKind(kind);
    if (step.Kind == TNameStep::TKind::Cut)
        step.Count = 4;
    return step;
}

} // namespace

TFormNameSteps::TFormNameSteps(QWidget* AOwner)
    : QDialog(AOwner)
{
    setWindowTitle(QStringLiteral("元ファイル名の加工"));
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);

    EditSample = new QLineEdit(this);
    EditSample->setObjectName(QStringLiteral("EditSample"));
    LabelResult = new QLabel(this);
    LabelResult->setObjectName(QStringLiteral("LabelResult"));
    LabelResult->setTextFormat(Qt::PlainText);
    LabelResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LabelError = new QLabel(this);
    LabelError->setObjectName(QStringLiteral("LabelError"));
    LabelError->setTextFormat(Qt::PlainText);
    LabelError->setWordWrap(true);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("キャンセル"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(CreateListPanel(), 1);
    top->addWidget(CreateStepPanel(), 1);

    auto* sample = new QGridLayout;
    sample->addWidget(NewBuddyLabel(QStringLiteral("サンプル(&S)"), EditSample, this), 0, 0);
    sample->addWidget(EditSample, 0, 1);
    sample->addWidget(new QLabel(QStringLiteral("結果"), this), 1, 0);
    sample->addWidget(LabelResult, 1, 1);
    sample->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(sample);
    layout->addWidget(LabelError);
    layout->addLayout(buttons);

    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(EditSample, &QLineEdit::textChanged, this, [this] { RunReportingErrors([this] { ShowResult(); }); });

    resize(620, 360);
    ShowStep();
    ShowResult();
}

QWidget* TFormNameSteps::CreateListPanel()
{
    auto* panel = new QWidget(this);
    ListSteps = new QListWidget(panel);
    ListSteps->setObjectName(QStringLiteral("ListSteps"));
    ComboBoxKind = new QComboBox(panel);
    ComboBoxKind->setObjectName(QStringLiteral("ComboBoxKind"));
    ComboBoxKind->addItems(
        {QStringLiteral("置換"), QStringLiteral("文字種"), QStringLiteral("正規化"), QStringLiteral("切り出し")});
    ButtonAdd = new QPushButton(QStringLiteral("追加(&A)"), panel);
    ButtonDelete = new QPushButton(QStringLiteral("削除(&D)"), panel);
    ButtonUp = new QPushButton(QStringLiteral("上へ(&U)"), panel);
    ButtonDown = new QPushButton(QStringLiteral("下へ(&W)"), panel);
    for (QPushButton* button : {ButtonAdd, ButtonDelete, ButtonUp, ButtonDown})
        button->setAutoDefault(false);

    auto* add = new QHBoxLayout;
    add->addWidget(ComboBoxKind, 1);
    add->addWidget(ButtonAdd);
    auto* move = new QHBoxLayout;
    move->addWidget(ButtonDelete);
    move->addWidget(ButtonUp);
    move->addWidget(ButtonDown);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NewBuddyLabel(QStringLiteral("加工手順(&L)"), ListSteps, panel));
    layout->addWidget(ListSteps, 1);
    layout->addLayout(add);
    layout->addLayout(move);

    connect(ButtonAdd, &QPushButton::clicked, this, [this] { RunReportingErrors([this] { ActionAddExecute(); }); });
    connect(ButtonDelete, &QPushButton::clicked, this,
            [this] { RunReportingErrors([this] { ActionDeleteExecute(); }); });
    connect(ButtonUp, &QPushButton::clicked, this, [this] { RunReportingErrors([this] { ActionMoveExecute(-1); }); });
    connect(ButtonDown, &QPushButton::clicked, this, [this] { RunReportingErrors([this] { ActionMoveExecute(1); }); });
    connect(ListSteps, &QListWidget::currentRowChanged, this,
            [this] { RunReportingErrors([this] { ListStepsChange(); }); });
    return panel;
}

QWidget* TFormNameSteps::CreateStepPanel()
{
    PagesStep = new QStackedWidget(this);
    PagesStep->setObjectName(QStringLiteral("PagesStep"));
    PagesStep->addWidget(CreateReplacePage());
    PagesStep->addWidget(CreateCharactersPage());
    PagesStep->addWidget(CreateNormalizePage());
    PagesStep->addWidget(CreateCutPage());
    PagesStep->addWidget(NewNote(QStringLiteral("種類を選んで「追加」を押すと、元ファイル名を加工する手順が加わります。"
                                                "手順は上から順に行われます。"),
                                 PagesStep));
    return PagesStep;
}

QWidget* TFormNameSteps::CreateReplacePage()
{
    auto* page = new QWidget(this);
    EditFind = new QLineEdit(page);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditReplacement = new QLineEdit(page);
    EditReplacement->setObjectName(QStringLiteral("EditReplacement"));
    CheckBoxRegex = new QCheckBox(QStringLiteral("正規表現(&G)"), page);
    CheckBoxIgnoreCase = new QCheckBox(QStringLiteral("大文字と小文字を区別しない(&I)"), page);
    CheckBoxFirstOnly = new QCheckBox(QStringLiteral("最初の一つだけ置換(&O)"), page);
    auto* layout = new QFormLayout(page);
    layout->addRow(NewBuddyLabel(QStringLiteral("検索(&F)"), EditFind, page), EditFind);
    layout->addRow(NewBuddyLabel(QStringLiteral("置換後(&R)"), EditReplacement, page), EditReplacement);
    layout->addRow(CheckBoxRegex);
    layout->addRow(CheckBoxIgnoreCase);
    layout->addRow(CheckBoxFirstOnly);
    layout->addRow(NewNote(QStringLiteral("正規表現では、置換後の \\1～\\9 が括弧で囲んだ部分に、\\0 が一致した全体に"
                                          "置き換わります。"),
                           page));
    const auto changed = [this] { RunReportingErrors([this] { StepChange(); }); };
    connect(EditFind, &QLineEdit::textChanged, this, changed);
    connect(EditReplacement, &QLineEdit::textChanged, this, changed);
    for (QCheckBox* box : {CheckBoxRegex, CheckBoxIgnoreCase, CheckBoxFirstOnly})
        connect(box, &QCheckBox::toggled, this, changed);
    return page;
}

QWidget* TFormNameSteps::CreateCharactersPage()
{
    auto* page = new QWidget(this);
    ComboBoxCharacters = new QComboBox(page);
    ComboBoxCharacters->setObjectName(QStringLiteral("ComboBoxCharacters"));
    // In the order of TNameStep::TCharacters.
    ComboBoxCharacters->addItems({QStringLiteral("大文字"), QStringLiteral("小文字"),
                                  QStringLiteral("単語の先頭を大文字"), QStringLiteral("英数字と記号を半角に"),
                                  QStringLiteral("カタカナを全角に"), QStringLiteral("ひらがなをカタカナに"),
                                  QStringLiteral("カタカナをひらがなに")});
    auto* layout = new QFormLayout(page);
    layout->addRow(NewBuddyLabel(QStringLiteral("変換(&C)"), ComboBoxCharacters, page), ComboBoxCharacters);
    layout->addRow(NewNote(QStringLiteral("半角にするのは全角の英数字と記号、全角の空白です。"
                                          "カタカナを全角にすると、半角の濁点・半濁点は前の文字と結合します。"),
                           page));
    connect(ComboBoxCharacters, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this] { RunReportingErrors([this] { StepChange(); }); });
    return page;
}

QWidget* TFormNameSteps::CreateNormalizePage()
{
    return NewNote(QStringLiteral("Unicode の正規化形式 C（NFC）にします。macOS から来た名前のように、"
                                  "濁点・半濁点が前の文字と分かれている場合に結合します。"),
                   this);
}

QWidget* TFormNameSteps::CreateCutPage()
{
    auto* page = new QWidget(this);
    ComboBoxCut = new QComboBox(page);
    ComboBoxCut->setObjectName(QStringLiteral("ComboBoxCut"));
    ComboBoxCut->addItems({QStringLiteral("先頭から数えて残す"), QStringLiteral("末尾から数えて残す"),
                           QStringLiteral("先頭を削除"), QStringLiteral("末尾を削除")});
    EditPosition = new QSpinBox(page);
    EditPosition->setObjectName(QStringLiteral("EditPosition"));
    EditPosition->setRange(1, MaxCutNumber);
    EditPosition->setSuffix(QStringLiteral(" 文字目から"));
    EditCount = new QSpinBox(page);
    EditCount->setObjectName(QStringLiteral("EditCount"));
    EditCount->setRange(0, MaxCutNumber);
    EditCount->setSuffix(QStringLiteral(" 文字"));
    auto* layout = new QFormLayout(page);
    layout->addRow(NewBuddyLabel(QStringLiteral("方法(&M)"), ComboBoxCut, page), ComboBoxCut);
    layout->addRow(NewBuddyLabel(QStringLiteral("位置(&P)"), EditPosition, page), EditPosition);
    layout->addRow(NewBuddyLabel(QStringLiteral("文字数(&N)"), EditCount, page), EditCount);
    layout->addRow(NewNote(QStringLiteral("絵文字や濁点付きのかなは、見た目どおり 1 文字と数えます。"), page));
    const auto changed = [this] { RunReportingErrors([this] { StepChange(); }); };
    connect(ComboBoxCut, qOverload<int>(&QComboBox::currentIndexChanged), this, changed);
    connect(EditPosition, qOverload<int>(&QSpinBox::valueChanged), this, changed);
    connect(EditCount, qOverload<int>(&QSpinBox::valueChanged), this, changed);
    return page;
}

void TFormNameSteps::SetSteps(const TNameSteps& steps)
{
    FSteps = steps;
    ShowResult();
    ListSteps->setCurrentRow(FSteps.empty() ? -1 : 0);
    ShowStep();
}

void TFormNameSteps::SetSampleName(const QString& name)
{
    EditSample->setText(name);
    ShowResult();
}

void TFormNameSteps::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        RunReportingErrors([this] { CenterOverWindow(this, parentWidget()); });
}

void TFormNameSteps::ActionAddExecute()
{
    // The new step goes after the selected one, or last.
    const int row = ListSteps->currentRow() == -1 ? int(FSteps.size()) : ListSteps->currentRow() + 1;
    FSteps.insert(FSteps.begin() + row, NewStep(ComboBoxKind->currentIndex()));
    ShowResult();
    ListSteps->setCurrentRow(row);
    ShowStep();
    // The first field of the new step takes the keys.
    switch (FSteps[size_t(row)].Kind) {
    case TNameStep::TKind::Replace:
        EditFind->setFocus();
        break;
    case TNameStep::TKind::Characters:
        ComboBoxCharacters->setFocus();
        break;
    case TNameStep::TKind::Cut:
        ComboBoxCut->setFocus();
        break;
    case TNameStep::TKind::Normalize:
        ListSteps->setFocus();
        break;
    }
}

void TFormNameSteps::ActionDeleteExecute()
{
    const int row = ListSteps->currentRow();
    if (row == -1)
        return;
    FSteps.erase(FSteps.begin() + row);
    ShowResult();
    ListSteps->setCurrentRow(std::min(row, int(FSteps.size()) - 1));
    ShowStep();
}

void TFormNameSteps::ActionMoveExecute(int offset)
{
    const int row = ListSteps->currentRow();
    const int target = row + offset;
    if (row == -1 || target < 0 || target >= int(FSteps.size()))
        return;
    std::swap(FSteps[size_t(row)], FSteps[size_t(target)]);
    ShowResult();
    ListSteps->setCurrentRow(target);
}

void TFormNameSteps::ListStepsChange()
{
    if (!FShowing)
        ShowStep();
}

void TFormNameSteps::ShowStep()
{
    const int row = ListSteps->currentRow();
    ButtonDelete->setEnabled(row != -1);
    ButtonUp->setEnabled(row > 0);
    ButtonDown->setEnabled(row != -1 && row + 1 < int(FSteps.size()));
    if (row == -1) {
        PagesStep->setCurrentIndex(EmptyPage);
        return;
    }
    const TNameStep& step = FSteps[size_t(row)];
    FShowing = true;
    PagesStep->setCurrentIndex(int(step.Kind));
    EditFind->setText(step.Find);
    EditReplacement->setText(step.Replacement);
    CheckBoxRegex->setChecked(step.Regex);
    CheckBoxIgnoreCase->setChecked(step.IgnoreCase);
    CheckBoxFirstOnly->setChecked(step.FirstOnly);
    ComboBoxCharacters->setCurrentIndex(int(step.Characters));
    ComboBoxCut->setCurrentIndex(step.Cut == TNameStep::TCut::Keep
                                     ? (step.FromEnd ? KeepFromEndItem : KeepFromStartItem)
                                     : (step.FromEnd ? RemoveEndItem : RemoveStartItem));
    EditPosition->setValue(step.Position);
    EditCount->setValue(step.Count);
    EditPosition->setEnabled(step.Cut == TNameStep::TCut::Keep);
    FShowing = false;
}

void TFormNameSteps::StepChange()
{
    const int row = ListSteps->currentRow();
    if (FShowing || row == -1)
        return;
    TNameStep& step = FSteps[size_t(row)];
    switch (step.Kind) {
    case TNameStep::TKind::Replace:
        step.Find = EditFind->text();
        step.Replacement = EditReplacement->text();
        step.Regex = CheckBoxRegex->isChecked();
        step.IgnoreCase = CheckBoxIgnoreCase->isChecked();
        step.FirstOnly = CheckBoxFirstOnly->isChecked();
        break;
    case TNameStep::TKind::Characters:
        step.Characters = TNameStep::TCharacters(ComboBoxCharacters->currentIndex());
        break;
    case TNameStep::TKind::Normalize:
        break;
    case TNameStep::TKind::Cut: {
        const int cut = ComboBoxCut->currentIndex();
        step.Cut = cut == KeepFromStartItem || cut == KeepFromEndItem ? TNameStep::TCut::Keep : TNameStep::TCut::Remove;
        step.FromEnd = cut == KeepFromEndItem || cut == RemoveEndItem;
        step.Position = EditPosition->value();
        step.Count = EditCount->value();
        EditPosition->setEnabled(step.Cut == TNameStep::TCut::Keep);
        break;
    }
    }
    ShowResult();
}

void TFormNameSteps::ShowResult()
{
    // The list's texts follow the steps; the selection stays where it is.
    FShowing = true;
    const int row = ListSteps->currentRow();
    while (ListSteps->count() > int(FSteps.size()))
        delete ListSteps->takeItem(ListSteps->count() - 1);
    for (size_t i = 0; i < FSteps.size(); ++i) {
        const QString text = QStringLiteral("%1. ").arg(i + 1) + NameSteps::StepSummary(FSteps[i]);
        if (int(i) < ListSteps->count())
            ListSteps->item(int(i))->setText(text);
        else
            ListSteps->addItem(text);
    }
    ListSteps->setCurrentRow(std::min(row, ListSteps->count() - 1));
    FShowing = false;

    // A regular expression that does not compile is refused before anything runs.
    QString refusal;
    for (size_t i = 0; i < FSteps.size() && refusal.isEmpty(); ++i) {
        const TNameStep& step = FSteps[i];
        if (step.Kind == TNameStep::TKind::Replace && step.Regex) {
            if (const QString message = NameSteps::RegexRefusal(step.Find); !message.isEmpty())
                refusal = QStringLiteral("%1 番目の手順の正規表現が正しくありません: %2").arg(i + 1).arg(message);
        }
    }
    LabelError->setText(refusal);
    LabelError->setVisible(!refusal.isEmpty());
    ButtonOK->setEnabled(refusal.isEmpty());

    const QString before = EditSample->text();
    QString after;
    if (!refusal.isEmpty()) {
        after = QStringLiteral("—");
    } else {
        try {
            after = NameSteps::TCompiledSteps(FSteps).Apply(before);
        } catch (const TNameStepError& error) {
            after = error.Message;
        }
    }
    LabelResult->setText(before + QStringLiteral(" → ") + after);
}
