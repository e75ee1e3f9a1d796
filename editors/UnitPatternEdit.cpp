#include "UnitPatternEdit.h"

#include "ActionHint.h"
#include "BusyCursor.h"
#include "ErrorReport.h"
#include "ImageCatalogue.h"
#include "ItemList.h"
#include "LinkRule.h"
#include "ListQuery.h"
#include "MessageBox.h"
#include "NameSteps.h"
#include "PartEdits.h"
#include "PartialSample.h"
#include "PathPieces.h"
#include "PatternItemDelegates.h"
#include "PatternStorage.h"
#include "PatternTableModel.h"
#include "StandingQueries.h"
#include "TypeCodes.h"
#include "UnitData.h"
#include "UnitNameSteps.h"
#include "UnitPartialEdit.h"
#include "ValueText.h"
#include "VariableCommands.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString CaptionSuffix = QStringLiteral(" - パターン編集");
const QString CloseQuestion = QStringLiteral("パターンが編集されています。リストに反映しますか？");
const QString NewPatternName = QStringLiteral("新規パターン");

QAction* NewAction(QObject* parent, const QString& caption, const QString& iconName, const QString& hint)
{
    auto* action = new QAction(TImageCatalogue::Instance().Icon(iconName), caption, parent);
    SetActionHint(action, hint);
    return action;
}

QLabel* NewBuddyLabel(const QString& caption, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

// Fills a panel: a header 32 high with the list's label (its accelerator focuses the list)
// and an optional tool bar at the right, and the list under it.
QWidget* NewListPanel(QWidget* panel, const QString& caption, QWidget* list, QToolBar* toolBar)
{
    auto* header = new QWidget(panel);
    header->setFixedHeight(32);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(6, 0, 0, 0);
    headerLayout->addWidget(NewBuddyLabel(caption, list, header));
    headerLayout->addStretch();
    if (toolBar) {
        toolBar->setParent(header);
        headerLayout->addWidget(toolBar);
    }
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(list, 1);
    return panel;
}

} // namespace

TFormPatternEdit::TFormPatternEdit(int rId)
    : PatternTable(new TPatternTableModel(this))
    , Templates(new TListQuery(StandingQueries::Templates, DataBase->Connection(), this))
{
    // Owned by the application: the window goes when it closes, and the main window alone
    // decides when the program ends.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_QuitOnClose, false);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);

    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);

    CreateActions();
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateSamplePanel());
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setHandleWidth(7);
    splitter->setOpaqueResize(true);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(CreatePartPanel());
    splitter->addWidget(CreateTemplatePanel());
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({714 - 266 - 7, 266});
    layout->addWidget(splitter, 1);
    setCentralWidget(central);
    CreateMenus();
    statusBar()->setSizeGripEnabled(true);
    resize(714, 464 + menuBar()->sizeHint().height());

    // FormCreate: the template catalogue.
    Templates->Open();

    connect(EditRename, &QLineEdit::textChanged, this, [this] { RunReportingErrors([this] { EditRenameChange(); }); });
    if (rId == -1) {
        PatternTable->SetTable(TPatternTable::PatternInitial());
        EditRename->setText(NewPatternName);
        LabelPatternSample->clear();
        setWindowIcon(TImageCatalogue::Instance().Icon(QStringLiteral("Pattern\\PatternNew")));
        SpeedButtonFinish->setIcon(TImageCatalogue::Instance().Icon(QStringLiteral("Pattern\\PatternNew")));
        SpeedButtonCancel->setIcon(TImageCatalogue::Instance().Icon(QStringLiteral("Pattern\\PatternDelete")));
        FSelectedRenameId = -1;
    } else {
        PatternEdit(rId);
    }
    Modified = false;
    // Drags of the lists scroll the part list over the rest of the window; files are refused.
    setAcceptDrops(true);
    // Last: a pattern that fails to load leaves no editor behind in the registry.
    DataBase->OpenEditors.Add(this);

    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { RunReportingErrors([this] { UpdateActions(); }); });
    UpdateActions();
}

TFormPatternEdit::~TFormPatternEdit()
{
    LeaveOpenEditors();
}

void TFormPatternEdit::LeaveOpenEditors()
{
    if (DataBase)
        DataBase->OpenEditors.Remove(this);
}

void TFormPatternEdit::CreateActions()
{
    ActionPartialIns = NewAction(this, QStringLiteral("組合せに挿入(&I)"), QStringLiteral("Partial\\PartialNew"),
                                 QStringLiteral("追加|選択している部品を組合わせに挿入します。"));
    ActionPartialEdit = NewAction(this, QStringLiteral("編集(&E)"), QStringLiteral("Partial\\PartialEdit"),
                                  QStringLiteral("編集|選択している組合わせ要素の値を編集します。"));
    ActionPartialDelete = NewAction(this, QStringLiteral("削除(&D)"), QStringLiteral("Partial\\PartialDelete"),
                                    QStringLiteral("削除|選択している組合わせ要素を削除します。"));
    ActionVariableDel = NewAction(this, QStringLiteral("変数取り外し(&R)"), QStringLiteral("Variable\\VariableUnLink"),
                                  QStringLiteral("変数取外し|選択している組合わせ要素から変数を取外します。"));
    ActionSave = NewAction(this, QStringLiteral("結果反映(&S)"), QStringLiteral("Pattern\\PatternNew"),
                           QStringLiteral("結果反映|編集を終了し、内容をリストに反映します。"));
    ActionCancel = NewAction(this, QStringLiteral("作業中止(&X)"), QStringLiteral("Pattern\\PatternRollback"),
                             QStringLiteral("作業中止|作業を中止し、変更を破棄します。"));

    const auto onTriggered = [this](QAction* action, void (TFormPatternEdit::*execute)()) {
        connect(action, &QAction::triggered, this,
                [this, execute] { RunReportingErrors([&] { (this->*execute)(); }); });
    };
    onTriggered(ActionPartialIns, &TFormPatternEdit::ActionPartialInsExecute);
    onTriggered(ActionPartialEdit, &TFormPatternEdit::ActionPartialEditExecute);
    onTriggered(ActionPartialDelete, &TFormPatternEdit::ActionPartialDeleteExecute);
    onTriggered(ActionVariableDel, &TFormPatternEdit::ActionVariableDelExecute);
    onTriggered(ActionSave, &TFormPatternEdit::ActionSaveExecute);
    onTriggered(ActionCancel, &TFormPatternEdit::ActionCancelExecute);

    // Esc closes the window as the dialogs close, with the close question when there is work to
    // keep; a list or a drop-down that is open takes the key first.
    auto* closeByKey = new QAction(this);
    closeByKey->setShortcut(QKeySequence(Qt::Key_Escape));
    closeByKey->setShortcutContext(Qt::WindowShortcut);
    addAction(closeByKey);
    connect(closeByKey, &QAction::triggered, this, &QWidget::close);
}

void TFormPatternEdit::CreateMenus()
{
    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&F)"));
    edit->addActions({ActionSave, ActionCancel});
    QMenu* parts = menuBar()->addMenu(QStringLiteral("組合せ(&E)"));
    parts->addActions({ActionPartialIns, ActionPartialEdit, ActionPartialDelete});
    parts->addSeparator();
    parts->addAction(ActionVariableDel);
}

QWidget* TFormPatternEdit::CreateSamplePanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelSample"));
    panel->setFixedHeight(50);

    // The buttons show the images of a new or a saved pattern, not those of the actions.
    const auto makeButton = [panel](const QString& name, QAction* action) {
        auto* button = new QToolButton(panel);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setFixedSize(32, 32);
        button->setIconSize(QSize(24, 24));
        button->setToolTip(action->toolTip());
        button->setStatusTip(action->statusTip());
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        return button;
    };
    SpeedButtonFinish = makeButton(QStringLiteral("SpeedButtonFinish"), ActionSave);
    SpeedButtonCancel = makeButton(QStringLiteral("SpeedButtonCancel"), ActionCancel);
    SpeedButtonFinish->setIcon(TImageCatalogue::Instance().Icon(QStringLiteral("Pattern\\PatternEdit")));
    SpeedButtonCancel->setIcon(TImageCatalogue::Instance().Icon(QStringLiteral("Pattern\\PatternRollback")));
    connect(ActionSave, &QAction::changed, SpeedButtonFinish,
            [this] { RunReportingErrors([this] { SpeedButtonFinish->setEnabled(ActionSave->isEnabled()); }); });

    EditRename = new QLineEdit(panel);
    EditRename->setObjectName(QStringLiteral("EditRename"));
    EditRename->setFixedWidth(239);

    ComboBoxExtension = new QComboBox(panel);
    ComboBoxExtension->setObjectName(QStringLiteral("ComboBoxExtension"));
    // In the order of TExtensionOption::TMode.
    ComboBoxExtension->addItems(
        {QStringLiteral("そのまま"), QStringLiteral("小文字"), QStringLiteral("大文字"), QStringLiteral("指定")});
    const QString extensionHint
        = QStringLiteral("変更後の名前の拡張子です。拡張子のない項目とフォルダは変わりません。");
    ComboBoxExtension->setToolTip(extensionHint);
    ComboBoxExtension->setStatusTip(extensionHint);
    EditExtension = new QLineEdit(panel);
    EditExtension->setObjectName(QStringLiteral("EditExtension"));
    EditExtension->setFixedWidth(70);
    EditExtension->setPlaceholderText(QStringLiteral("なし"));
    EditExtension->setEnabled(false);
    // activated, not currentIndexChanged: only the user's pick counts as a change.
    connect(ComboBoxExtension, qOverload<int>(&QComboBox::activated), this,
            [this] { RunReportingErrors([this] { ExtensionChange(true); }); });
    connect(EditExtension, &QLineEdit::textEdited, this,
            [this] { RunReportingErrors([this] { ExtensionChange(false); }); });
    auto* nameLine = new QHBoxLayout;
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->addWidget(EditRename);
    nameLine->addSpacing(12);
    nameLine->addWidget(NewBuddyLabel(QStringLiteral("拡張子(&X)"), ComboBoxExtension, panel));
    nameLine->addWidget(ComboBoxExtension);
    nameLine->addWidget(EditExtension);
    nameLine->addStretch();

    // The marker lies behind the sample text, which is drawn over it without a background.
    // Higher than the marker: a fallback font (Japanese text) may reach further below the base
    // line than the window's own.
    auto* sampleLine = new QWidget(panel);
    sampleLine->setFixedHeight(20);
    ImageSelectPartial = new QWidget(sampleLine);
    ImageSelectPartial->setObjectName(QStringLiteral("ImageSelectPartial"));
    ImageSelectPartial->setAutoFillBackground(true);
    ImageSelectPartial->hide();
    LabelPatternSample = new QLabel(sampleLine);
    LabelPatternSample->setObjectName(QStringLiteral("LabelPatternSample"));
    LabelPatternSample->setTextFormat(Qt::PlainText);
    LabelPatternSample->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* sampleLayout = new QHBoxLayout(sampleLine);
    sampleLayout->setContentsMargins(0, 0, 0, 0);
    sampleLayout->addWidget(LabelPatternSample);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    grid->addWidget(SpeedButtonFinish, 0, 0, 2, 1, Qt::AlignVCenter);
    grid->addWidget(SpeedButtonCancel, 0, 1, 2, 1, Qt::AlignVCenter);
    grid->addWidget(NewBuddyLabel(QStringLiteral("パターン名(&N)"), EditRename, panel), 0, 2);
    grid->addLayout(nameLine, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("サンプル"), panel), 1, 2);
    grid->addWidget(sampleLine, 1, 3);
    grid->setColumnStretch(3, 1);
    return panel;
}

QWidget* TFormPatternEdit::CreatePartPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelPartial"));

    ControlListPartial = new TItemList(panel);
    ControlListPartial->setObjectName(QStringLiteral("ControlListPartial"));
    const QString hint = QStringLiteral("ドラッグアンドドロップで並び替え、ダブルクリックで値を編集します。");
    ControlListPartial->setToolTip(hint);
    ControlListPartial->setStatusTip(hint);
    const TImageCatalogue& images = TImageCatalogue::Instance();
    ControlListPartial->AddButton({images.Icon(QStringLiteral("Item\\ItemUnlink")),
                                   QStringLiteral("変数取外し|組合わせ要素から変数を取外します。"),
                                   &TPartItemDelegate::UnlinkButtonRect,
                                   [this](int row) { return PatternTable->Row(row).IsLinked(); }});
    ControlListPartial->AddButton({images.Icon(QStringLiteral("Item\\ItemDelete")),
                                   QStringLiteral("削除|組合わせ要素を削除します。"),
                                   &TPartItemDelegate::DeleteButtonRect, [](int) { return true; }});
    ControlListPartial->setModel(PatternTable);
    ControlListPartial->setItemDelegate(new TPartItemDelegate(ControlListPartial, [this] { return DropIndex; }));
    ControlListPartial->setContextMenuPolicy(Qt::ActionsContextMenu);
    ControlListPartial->addActions({ActionPartialEdit, ActionPartialDelete, ActionVariableDel});

    // The selected part and the working table's current row are one state kept in two
    // places: the view's current index follows every move of the table's current row (insert,
    // move, delete, load), so a click on any item other than the table's current row changes
    // the view's current index and so the table's. Selecting an item makes its row current;
    // clearing the selection leaves the current row where it is.
    connect(PatternTable, &TPatternTableModel::CurrentRowChanged, this, [this](int row) {
        RunReportingErrors([&] {
            ControlListPartial->selectionModel()->setCurrentIndex(PatternTable->index(row),
                                                                  QItemSelectionModel::NoUpdate);
        });
    });
    connect(ControlListPartial->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                RunReportingErrors([&] {
                    if (!current.isValid())
                        return;
                    PatternTable->SetCurrentRow(current.row());
                    GetPartialSample();
                });
            });
    connect(ControlListPartial->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        RunReportingErrors([this] {
            const int selected = ControlListPartial->SelectedIndex();
            if (selected == -1 || selected == PatternTable->CurrentRow())
                return;
            PatternTable->SetCurrentRow(selected);
            GetPartialSample();
        });
    });
    const auto editPart = [this] { RunReportingErrors([this] { ActionPartialEditExecute(); }); };
    connect(ControlListPartial, &QAbstractItemView::doubleClicked, this, editPart);
    connect(ControlListPartial, &TItemList::EnterPressed, this, editPart);
    connect(ControlListPartial, &TItemList::DeletePressed, this,
            [this] { RunReportingErrors([this] { ActionPartialDeleteExecute(); }); });
    AttachList(ControlListPartial);
    // The list runs its drag handlers inside its own guarded event handlers.
    ControlListPartial->SetDragHandlers([this](QDragMoveEvent* event) { ControlListPartialDragOver(event); },
                                        [this](QDropEvent* event) { ControlListPartialDragDrop(event); });
    connect(ControlListPartial, &TItemList::ButtonClicked, this, [this](int button) {
        RunReportingErrors([&] {
            if (button == TPartItemDelegate::UnlinkButton)
                ActionVariableDelExecute();
            else
                ActionPartialDeleteExecute();
        });
    });

    auto* toolBar = new QToolBar(panel);
    toolBar->setObjectName(QStringLiteral("ActionToolBarPartial"));
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->addActions({ActionPartialIns, ActionPartialEdit, ActionVariableDel, ActionPartialDelete});
    return NewListPanel(panel, QStringLiteral("組合せ(&P)"), ControlListPartial, toolBar);
}

QWidget* TFormPatternEdit::CreateTemplatePanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelTemplate"));

    ControlListTemplate = new TItemList(panel);
    ControlListTemplate->setObjectName(QStringLiteral("ControlListTemplate"));
    const QString hint = QStringLiteral("ダブルクリックまたはドラッグアンドドロップで組合わせに追加します。");
    ControlListTemplate->setToolTip(hint);
    ControlListTemplate->setStatusTip(hint);
    ControlListTemplate->setModel(Templates);
    ControlListTemplate->setItemDelegate(new TTemplateItemDelegate(ControlListTemplate));
    connect(
        ControlListTemplate->selectionModel(), &QItemSelectionModel::currentChanged, this,
        [this](const QModelIndex& current) { RunReportingErrors([&] { Templates->SetCurrentRow(current.row()); }); });
    const auto insertPart = [this] { RunReportingErrors([this] { ActionPartialInsExecute(); }); };
    connect(ControlListTemplate, &QAbstractItemView::doubleClicked, this, insertPart);
    connect(ControlListTemplate, &TItemList::EnterPressed, this, insertPart);
    AttachList(ControlListTemplate);
    ControlListTemplate->SetDragHandlers([this](QDragMoveEvent* event) { ControlListTemplateDragOver(event); },
                                         [](QDropEvent*) {});

    panel->setMinimumWidth(120);
    return NewListPanel(panel, QStringLiteral("部品(&T)"), ControlListTemplate, nullptr);
}

void TFormPatternEdit::PatternEdit(int rId)
{
    const TImageCatalogue& images = TImageCatalogue::Instance();
    setWindowIcon(images.Icon(QStringLiteral("Pattern\\PatternEdit")));
    PatternTable->SetTable(LoadPatternTable(DataBase->Connection(), rId));
    {
        // The caption follows the loaded name even when it equals the field's text (an empty
        // name), for which setText tells nothing.
        const QSignalBlocker quiet(EditRename);
        EditRename->setText(LoadPatternName(DataBase->Connection(), rId));
    }
    ShowExtensionChoice(ExtensionOptions::Read(DataBase->Connection(), rId));
    EditRenameChange();
    ShowPartialSample();
    FSelectedRenameId = rId;
}

void TFormPatternEdit::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!FShown) {
        FShown = true;
        RunReportingErrors([this] { FormShow(); });
    }
}

void TFormPatternEdit::FormShow()
{
    ControlListPartial->SetSelectedIndex(-1);
    ControlListTemplate->SetSelectedIndex(-1);
    ResetDrag();
    ImageSelectPartial->setPalette(QPalette(palette().color(QPalette::Dark)));
    GetPartialSample();
    EditRename->setFocus();
    // Typing names the new pattern at once, in place of "新規パターン".
    if (FSelectedRenameId == -1)
        EditRename->selectAll();
}

void TFormPatternEdit::EditRenameChange()
{
    setWindowTitle(EditRename->text() + CaptionSuffix);
    Modified = true;
}

void TFormPatternEdit::SelectPart(int row)
{
    ControlListPartial->SetSelectedIndex(row);
}

QString TFormPatternEdit::GetPartialSample()
{
    const TPartialSample sample
        = ComposePartialSample(*DataBase, PatternTable->Table(), LabelPatternSample->fontMetrics(), ExtensionChoice());
    ImageSelectPartial->setGeometry(LabelPatternSample->x() + LabelPatternSample->contentsRect().left()
                                        + sample.MarkerLeft,
                                    0, sample.MarkerWidth, 15);
    ImageSelectPartial->setVisible(sample.MarkerWidth > 0);
    ImageSelectPartial->lower();
    return sample.Text;
}

void TFormPatternEdit::ShowPartialSample()
{
    LabelPatternSample->setText(GetPartialSample());
}

void TFormPatternEdit::SetPartialTemplate()
{
    const int row = PatternTable->CurrentRow();
    PatternTable->SetRow(row,
                         PartFromTemplate(Templates->FieldValue(QStringLiteral("tId")).toLongLong(),
                                          Templates->FieldValue(QStringLiteral("Name")).toString(),
                                          Templates->FieldValue(QStringLiteral("Type")).toLongLong(),
                                          Templates->FieldValue(QStringLiteral("TypeName")).toString(),
                                          Templates->FieldValue(QStringLiteral("Format")).toString()));
    ShowPartialSample();
}

void TFormPatternEdit::ActionPartialInsExecute()
{
    const int chosen = ControlListTemplate->SelectedIndex();
    if (chosen == -1)
        return;
    Templates->SetCurrentRow(chosen);
    const int selected = ControlListPartial->SelectedIndex();
    if (selected == -1) {
        PatternTable->InsertRow(-1, {});
        SetPartialTemplate();
        ControlListPartial->SetSelectedIndex(-1);
    } else {
        SelectPart(PatternTable->InsertRow(selected, {}));
        SetPartialTemplate();
    }
    Modified = true;
}

bool TFormPatternEdit::PartialEditEnabled() const
{
    return focusWidget() == ControlListPartial
        && (ControlListPartial->SelectedIndex() != -1 || ControlListPartial->HotIndex() != -1);
}

void TFormPatternEdit::ActionPartialEditExecute()
{
    ResetDrag();
    if (!PartialEditEnabled())
        return;
    const int row = PatternTable->CurrentRow();
    if (row == -1)
        return;
    const TPatternRow part = PatternTable->Row(row);
    if (part.Type == TypeCodes::SourceName)
        SourceNameStepsEdit(part.Data);
    else if (part.IsLinked())
        ::VariableEdit(this, static_cast<int>(part.vId));
    else
        PartialValueEdit(static_cast<int>(part.Type), part.Data);
    ShowPartialSample();
    ControlListPartial->viewport()->update();
}

void TFormPatternEdit::PartialValueEdit(int TypeCode, const QString& Data)
{
    TFormPartialEdit form(this);
    const bool prepared = RunReportingErrors([&] {
        switch (TypeCode) {
        case TypeCodes::Text:
            form.SetStringEdit(Data);
            break;
        case TypeCodes::DateTime:
            form.SetDateTimeEdit(Data);
            break;
        case TypeCodes::Number:
            form.SetIntegerEdit(ValueText::ReadInteger(Data));
            break;
        case TypeCodes::Counter:
            form.SetCounterEdit(ValueText::ReadInteger(Data));
            break;
        default:
            break;
        }
    });
    // The variables the link rule lets this part take, in the main window's order.
    const TListQuery* variables = DataBase->Variables;
    QList<QPair<qint64, QString>> choices;
    for (int index = 0; index < variables->rowCount(); ++index) {
        if (LinkRuleHolds(variables->FieldValue(index, QStringLiteral("Type")).toLongLong(), TypeCode))
            choices.append({variables->FieldValue(index, QStringLiteral("vId")).toLongLong(),
                            variables->FieldValue(index, QStringLiteral("Name")).toString()});
    }
    form.SetVariableChoices(choices);
    if (!prepared || form.exec() != QDialog::Accepted)
        return;
    const int row = PatternTable->CurrentRow();
    TPatternRow part = PatternTable->Row(row);
    if (const qint64 vId = form.ChosenVariableId()) {
        for (int index = 0; index < variables->rowCount(); ++index) {
            if (variables->FieldValue(index, QStringLiteral("vId")).toLongLong() != vId)
                continue;
            LinkVariable(part, vId, variables->FieldValue(index, QStringLiteral("Name")).toString(),
                         variables->FieldValue(index, QStringLiteral("Type")).toLongLong(),
                         variables->FieldValue(index, QStringLiteral("TypeName")).toString(),
                         variables->FieldValue(index, QStringLiteral("Data")).toString());
        }
    } else {
        part.Data = form.ResultData(TypeCode);
    }
    PatternTable->SetRow(row, part);
    Modified = true;
}

void TFormPatternEdit::SourceNameStepsEdit(const QString& Data)
{
    TFormNameSteps form(this);
    // Steps that cannot be read are reported and stay as they are.
    const bool prepared = RunReportingErrors([&] {
        form.SetSteps(NameSteps::Read(Data));
        form.SetSampleName(PathPieces::NameWithoutExtension(DataBase->SourceFileName));
    });
    if (!prepared || form.exec() != QDialog::Accepted)
        return;
    const int row = PatternTable->CurrentRow();
    TPatternRow part = PatternTable->Row(row);
    part.Data = NameSteps::Write(form.Steps());
    PatternTable->SetRow(row, part);
    Modified = true;
}

TExtensionOption TFormPatternEdit::ExtensionChoice() const
{
    TExtensionOption option;
    option.Mode = TExtensionOption::TMode(ComboBoxExtension->currentIndex());
    if (option.Mode == TExtensionOption::TMode::Given)
        option.Text = EditExtension->text();
    return option;
}

void TFormPatternEdit::ShowExtensionChoice(const TExtensionOption& option)
{
    ComboBoxExtension->setCurrentIndex(int(option.Mode));
    EditExtension->setText(option.Text);
    EditExtension->setEnabled(option.Mode == TExtensionOption::TMode::Given);
}

void TFormPatternEdit::ExtensionChange(bool picked)
{
    const bool given = ComboBoxExtension->currentIndex() == GivenItem;
    EditExtension->setEnabled(given);
    // Picking "指定" leads on to its text.
    if (given && picked)
        EditExtension->setFocus();
    Modified = true;
    ShowPartialSample();
}

void TFormPatternEdit::ActionPartialDeleteExecute()
{
    ResetDrag();
    if (!PartialEditEnabled() || PatternTable->CurrentRow() == -1)
        return;
    PatternTable->DeleteRow(PatternTable->CurrentRow());
    SelectPart(PatternTable->CurrentRow());
    ShowPartialSample();
    Modified = true;
}

void TFormPatternEdit::ActionVariableDelExecute()
{
    ResetDrag();
    const int row = PatternTable->CurrentRow();
    if (row == -1 || !PatternTable->Row(row).IsLinked())
        return;
    TPatternRow part = PatternTable->Row(row);
    UnlinkVariable(part);
    PatternTable->SetRow(row, part);
    Modified = true;
    ControlListPartial->viewport()->update();
}

bool TFormPatternEdit::SetPartialVariable()
{
    const int row = PatternTable->CurrentRow();
    const TListQuery* variables = DataBase->Variables;
    if (row == -1 || variables->CurrentRow() == -1)
        return false;
    TPatternRow part = PatternTable->Row(row);
    if (!LinkVariable(part, variables->FieldValue(QStringLiteral("vId")).toLongLong(),
                      variables->FieldValue(QStringLiteral("Name")).toString(),
                      variables->FieldValue(QStringLiteral("Type")).toLongLong(),
                      variables->FieldValue(QStringLiteral("TypeName")).toString(),
                      variables->FieldValue(QStringLiteral("Data")).toString()))
        return false;
    PatternTable->SetRow(row, part);
    ShowPartialSample();
    return true;
}

int TFormPatternEdit::SelectedVariableId() const
{
    const int selected = ControlListPartial->SelectedIndex();
    return selected == -1 ? 0 : static_cast<int>(PatternTable->Row(selected).vId);
}

bool TFormPatternEdit::SaveEnabled() const
{
    return PatternTable->rowCount() > 0 && (EditRename->isModified() || Modified);
}

void TFormPatternEdit::UpdateActions()
{
    const bool partFocused = focusWidget() == ControlListPartial;
    ActionPartialIns->setEnabled(ControlListTemplate->SelectedIndex() != -1);
    ActionPartialEdit->setEnabled(PartialEditEnabled());
    ActionPartialDelete->setEnabled(PartialEditEnabled());
    ActionVariableDel->setEnabled(partFocused && ControlListPartial->SelectedIndex() != -1
                                  && SelectedVariableId() != 0);
    ActionSave->setEnabled(SaveEnabled());
    SpeedButtonFinish->setEnabled(ActionSave->isEnabled());
}

bool TFormPatternEdit::SavePattern()
{
    return RunReportingErrors([this] {
        const TBusyCursor busy;
        FSelectedRenameId = SavePatternTable(DataBase->Connection(), FSelectedRenameId, EditRename->text(),
                                             PatternTable->Table(), ExtensionChoice());
        DataBase->Modified = true;
    });
}

void TFormPatternEdit::ActionSaveExecute()
{
    if (!SaveEnabled() || !SavePattern())
        return;
    Modified = false;
    close();
}

void TFormPatternEdit::ActionCancelExecute()
{
    Modified = false;
    close();
}

void TFormPatternEdit::FormCloseQuery(QObject*, bool& CanClose)
{
    if (!Modified)
        return;
    switch (ShowMessageCentered(this, CloseQuestion, TMsgDlgType::Confirmation,
                                TMsgDlgBtn::Yes | TMsgDlgBtn::No | TMsgDlgBtn::Cancel, TMsgDlgBtn::Yes)) {
    case TModalResult::Yes:
        CanClose = SavePattern();
        break;
    case TModalResult::No:
        break;
    default:
        CanClose = false;
        return;
    }
    if (CanClose)
        Modified = false;
}

void TFormPatternEdit::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    // A close question that fails keeps the window and its work.
    if (!RunReportingErrors([&] { FormCloseQuery(this, canClose); }))
        canClose = false;
    if (!canClose) {
        event->ignore();
        return;
    }
    // The window is gone for the store from here on, before it is destroyed.
    LeaveOpenEditors();
    event->accept();
}

void TFormPatternEdit::RestoreIfMinimized()
{
    if (isMinimized())
        showNormal();
}

bool TFormPatternEdit::CloseQuery()
{
    return close();
}
