#include "UnitMain.h"

#include "ActionHint.h"
#include "BatchTexts.h"
#include "DataFolder.h"
#include "DropTarget.h"
#include "DropUndoCommand.h"
#include "EmptyListHint.h"
#include "ErrorReport.h"
#include "ImageCatalogue.h"
#include "ItemList.h"
#include "ListItemDelegates.h"
#include "MessageBox.h"
#include "PopupMenuStyle.h"
#include "ProjectSteps.h"
#include "RecentDocuments.h"
#include "ReportingSlot.h"
#include "ShortcutsDialog.h"
#include "SystemPath.h"
#include "UnitData.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyleHints>
#include <QToolBar>
#include <QUndoStack>
#include <QUrl>

namespace {

QAction* MakeAction(QObject* parent, const QString& category, const QString& caption, const QString& iconName,
                    const QString& hint)
{
    auto* action = new QAction(caption, parent);
    action->setProperty("category", category);
    if (!iconName.isEmpty())
        action->setIcon(TImageCatalogue::Instance().Icon(iconName));
    if (!hint.isEmpty())
        SetActionHint(action, hint);
    return action;
}

// A tool-bar button that shows another caption than its action but follows it otherwise.
QAction* CaptionedProxy(QAction* source, const QString& caption, QObject* parent)
{
    auto* proxy = new QAction(source->icon(), caption, parent);
    proxy->setToolTip(source->toolTip());
    proxy->setStatusTip(source->statusTip());
    proxy->setEnabled(source->isEnabled());
    QObject::connect(source, &QAction::changed, proxy,
                     ReportingSlot([source, proxy] { proxy->setEnabled(source->isEnabled()); }));
    QObject::connect(proxy, &QAction::triggered, source, &QAction::trigger);
    return proxy;
}

// Why a variable stays: the patterns that link it, when that is the reason. A long list ends
// in the count of the rest, as the box must fit on the screen.
QString VariableNotDeletedText(const QStringList& patterns)
{
    const QString refusal = QStringLiteral("削除できません(使用中など)。");
    if (patterns.isEmpty())
        return refusal;
    constexpr int MaxListed = 5;
    QStringList quoted;
    for (const QString& name : patterns.mid(0, MaxListed))
        quoted << QStringLiteral("「%1」").arg(name);
    QString users = quoted.join(QStringLiteral("、"));
    if (patterns.size() > MaxListed)
        users += QStringLiteral(" ほか %1 件").arg(patterns.size() - MaxListed);
    return refusal + QStringLiteral("\n使用しているパターン： ") + users;
}

} // namespace

TFormMain::TFormMain(QWidget* parent)
    : QMainWindow(parent)
    , FCommandLine(QCoreApplication::arguments())
    , FRecentListPath(RecentDocuments::DefaultListPath())
    , FExamplesFolder(DataFolder::Examples())
    , FUserGuide(DataFolder::UserGuide())
{
    // Nothing here may touch the store: it is created after the window.
    DropTarget = new TDropTarget(this, this);
    UndoStack = new QUndoStack(this);
    ProjectSteps = std::make_unique<TProjectSteps>(
        UndoStack, [this] { RefreshLists(); }, FStepFailure);
    FRenamer = std::make_unique<DropRenamer>(static_cast<DropRenamer::Window&>(*this));
    ResetDrag();
    StartFlag = true;
    DropIndex = -1;
    QGuiApplication::styleHints()->setStartDragDistance(5);

    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    OpenDialog.InitialDir = documents;
    SaveDialog.InitialDir = documents;

    // "[*]" is where the desktop marks unsaved changes (setWindowModified).
    setWindowTitle(QStringLiteral("Tarvolin[*]"));
    // The icon is the application's (app/main.cpp sets it once this window is on the screen).
    CreateActions();
    CreateLists();
    CreateMenus();
    // The designed size is the client area below the menu bar.
    resize(665, 450 + menuBar()->sizeHint().height());
    // Files dragged over a list reach the list's viewport first.
    DropTarget->Watch(ControlListPatterns->viewport());
    DropTarget->Watch(ControlListVariable->viewport());
    statusBar()->setSizeGripEnabled(true);
    statusBar()->setFixedHeight(19);
    FHeldLabel = new QLabel(statusBar());
    FHeldLabel->setObjectName(QStringLiteral("HeldItemsLabel"));
    FNoteLabel = new QLabel(statusBar());
    FNoteLabel->setObjectName(QStringLiteral("StatusNoteLabel"));
    // The note and the count of held items stay in sight at the right, beside the tips that a
    // control under the pointer shows at the left.
    statusBar()->addPermanentWidget(FNoteLabel);
    statusBar()->addPermanentWidget(FHeldLabel);

    if (auto* dispatcher = QAbstractEventDispatcher::instance())
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                ReportingSlot(this, &TFormMain::UpdateActions));
}

TFormMain::~TFormMain() = default;

void TFormMain::CreateActions()
{
    const QString pattern = QStringLiteral("パターン");
    const QString variable = QStringLiteral("変数");
    const QString file = QStringLiteral("ファイル");
    const QString edit = QStringLiteral("編集");

    RenameAdd = MakeAction(this, pattern, QStringLiteral("追加(&N)..."), QStringLiteral("Pattern\\PatternNew"),
                           QStringLiteral("パターン追加|パターンリストにパターンを追加します。"));
    RenameAdd->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    RenameEdit = MakeAction(this, pattern, QStringLiteral("編集(&E)..."), QStringLiteral("Pattern\\PatternEdit"),
                            QStringLiteral("パターン編集|選択中のパターンを編集します。"));
    RenameDuplicate = MakeAction(this, pattern, QStringLiteral("複製(&C)"), QStringLiteral("Pattern\\PatternDup"),
                                 QStringLiteral("パターン複製|選択中のパターンを複製・追加します。"));
    RenameDelete = MakeAction(this, pattern, QStringLiteral("削除(&D)..."), QStringLiteral("Pattern\\PatternDelete"),
                              QStringLiteral("パターン削除|パターンリストからパターンを削除します。"));
    VariableAdd = MakeAction(this, variable, QStringLiteral("追加(&V)..."), QStringLiteral("Variable\\VariableNew"),
                             QStringLiteral("変数追加|変数リストに変数を追加します。"));
    VariableEdit = MakeAction(this, variable, QStringLiteral("編集(&E)..."), QStringLiteral("Variable\\VariableEdit"),
                              QStringLiteral("変数編集|選択中の変数を編集します。"));
    VariableDelete
        = MakeAction(this, variable, QStringLiteral("削除(&D)..."), QStringLiteral("Variable\\VariableDelete"),
                     QStringLiteral("変数削除|変数リストから変数を削除します。"));
    FileOpen1 = MakeAction(this, file, QStringLiteral("開く(&O)..."), QStringLiteral("File\\Open"),
                           QStringLiteral("開く|既存のファイルを開きます"));
    FileOpen1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    ActionFileSave = MakeAction(this, file, QStringLiteral("上書き保存(&S)"), QStringLiteral("File\\Save"),
                                QStringLiteral("上書き保存|アクティブ ファイルを保存します"));
    ActionFileSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    FileSaveAs1 = MakeAction(this, file, QStringLiteral("名前を付けて保存(&A)..."), QStringLiteral("File\\SaveAs"),
                             QStringLiteral("名前を付けて保存|アクティブ ファイルを新しい名前で保存します"));
    FileExit1
        = MakeAction(this, file, QStringLiteral("終了(&X)"), {}, QStringLiteral("終了|アプリケーションを終了します"));
    ActionAbout = MakeAction(this, file, QStringLiteral("バージョン情報(&V)"), QStringLiteral("File\\Information"), {});
    ActionUndo = MakeAction(this, edit, QStringLiteral("元に戻す(&U)"), {},
                            QStringLiteral("元に戻す|直前のファイル名の変更を元に戻します。"));
    ActionUndo->setIcon(TImageCatalogue::Instance().ExtraIcon(QStringLiteral("Edit\\Undo")));
    ActionUndo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    ActionRedo = MakeAction(this, edit, QStringLiteral("やり直し(&R)"), {},
                            QStringLiteral("やり直し|元に戻したファイル名の変更をやり直します。"));
    ActionRedo->setIcon(TImageCatalogue::Instance().ExtraIcon(QStringLiteral("Edit\\Redo")));
    ActionRedo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    const QString help = QStringLiteral("ヘルプ");
    ActionShortcuts = MakeAction(this, help, QStringLiteral("キーボード ショートカット(&K)..."), {},
                                 QStringLiteral("キーボード ショートカット|キーで使える操作の一覧を表示します。"));
    ActionUserGuide = MakeAction(this, help, QStringLiteral("ユーザー ガイド(&G)"), {},
                                 QStringLiteral("ユーザー ガイド|使い方の説明を開きます。"));
    ActionUserGuide->setShortcut(QKeySequence::HelpContents);
    ActionHistory = MakeAction(this, edit, QStringLiteral("履歴(&H)..."), {},
                               QStringLiteral("履歴|これまでの名前の変更を表示し、元に戻します。"));

    ItemsPickFiles = MakeAction(this, file, QStringLiteral("名前を変更する項目を選ぶ(&I)..."), {},
                                QStringLiteral("項目を選ぶ|名前を変更するファイルを選びます。"));
    ItemsPickFolder = MakeAction(this, file, QStringLiteral("名前を変更するフォルダを選ぶ(&D)..."), {},
                                 QStringLiteral("フォルダを選ぶ|名前を変更するフォルダを選びます。"));
    EditPaste
        = MakeAction(this, edit, QStringLiteral("貼り付け(&P)"), {},
                     QStringLiteral("貼り付け|ファイル マネージャーでコピーしたファイルやフォルダを、名前を変更する"
                                    "項目にします。"));
    EditPaste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    HeldClear = MakeAction(this, edit, QStringLiteral("選択を解除(&L)"), {},
                           QStringLiteral("選択を解除|名前を変更する項目の選択を解除します。"));
    HeldClear->setShortcut(QKeySequence(Qt::Key_Escape));
    RenameHeld = MakeAction(this, pattern, QStringLiteral("名前を変更(&M)"), QStringLiteral("Pattern\\Pattern"),
                            QStringLiteral("名前を変更|選択中の項目の名前を、選択中のパターンで変更します。"));
    RenameHeld->setShortcut(QKeySequence(Qt::Key_F2));

    for (QAction* action :
         {RenameEdit, RenameDelete, VariableEdit, VariableDelete, ActionUndo, ActionRedo, HeldClear, RenameHeld})
        action->setEnabled(false);

    connect(RenameAdd, &QAction::triggered, this, ReportingSlot(this, &TFormMain::RenameAddExecute));
    connect(RenameEdit, &QAction::triggered, this, ReportingSlot(this, &TFormMain::RenameEditExecute));
    connect(RenameDuplicate, &QAction::triggered, this, ReportingSlot(this, &TFormMain::RenameDuplicateExecute));
    connect(RenameDelete, &QAction::triggered, this, ReportingSlot(this, &TFormMain::RenameDeleteExecute));
    connect(VariableAdd, &QAction::triggered, this, ReportingSlot(this, &TFormMain::VariableAddExecute));
    connect(VariableEdit, &QAction::triggered, this, ReportingSlot(this, &TFormMain::VariableEditExecute));
    connect(VariableDelete, &QAction::triggered, this, ReportingSlot(this, &TFormMain::VariableDeleteExecute));
    connect(FileOpen1, &QAction::triggered, this, ReportingSlot(this, &TFormMain::FileOpen1Execute));
    connect(ActionFileSave, &QAction::triggered, this, ReportingSlot(this, &TFormMain::ActionFileSaveExecute));
    connect(FileSaveAs1, &QAction::triggered, this, ReportingSlot(this, &TFormMain::FileSaveAs1Execute));
    connect(FileExit1, &QAction::triggered, this, &QWidget::close);
    connect(ActionAbout, &QAction::triggered, this, ReportingSlot(this, &TFormMain::ActionAboutExecute));
    connect(ItemsPickFiles, &QAction::triggered, this, ReportingSlot(this, &TFormMain::ItemsPickFilesExecute));
    connect(ItemsPickFolder, &QAction::triggered, this, ReportingSlot(this, &TFormMain::ItemsPickFolderExecute));
    connect(EditPaste, &QAction::triggered, this, ReportingSlot(this, &TFormMain::EditPasteExecute));
    connect(HeldClear, &QAction::triggered, this, ReportingSlot(this, &TFormMain::ClearHeldItems));
    connect(RenameHeld, &QAction::triggered, this, ReportingSlot(this, &TFormMain::RenameHeldExecute));
    connect(ActionUndo, &QAction::triggered, this, ReportingSlot([this] { StepUndoStack(&QUndoStack::undo); }));
    connect(ActionRedo, &QAction::triggered, this, ReportingSlot([this] { StepUndoStack(&QUndoStack::redo); }));
    connect(ActionHistory, &QAction::triggered, this, ReportingSlot(this, &TFormMain::ActionHistoryExecute));
    connect(ActionShortcuts, &QAction::triggered, this, ReportingSlot(this, &TFormMain::ActionShortcutsExecute));
    connect(ActionUserGuide, &QAction::triggered, this, ReportingSlot(this, &TFormMain::ActionUserGuideExecute));
}

QToolBar* TFormMain::CreateHeaderBar(QWidget* parent, const QList<QAction*>& actions,
                                     const QList<QPair<QAction*, QString>>& captions)
{
    auto* bar = new QToolBar(parent);
    bar->setIconSize(QSize(24, 24));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* action : actions) {
        QAction* shown = action;
        for (const auto& [source, caption] : captions) {
            if (source == action)
                shown = CaptionedProxy(action, caption, bar);
        }
        bar->addAction(shown);
    }
    return bar;
}

void TFormMain::CreateLists()
{
    auto* toolBar = new QToolBar(QStringLiteral("ActionToolBar1"), this);
    toolBar->setObjectName(QStringLiteral("ActionToolBar1"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(24, 24));
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar->setFixedHeight(32);
    toolBar->addAction(FileOpen1);
    toolBar->addAction(ActionFileSave);
    toolBar->addSeparator();
    toolBar->addAction(RenameHeld);
    addToolBar(Qt::TopToolBarArea, toolBar);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    splitter->setHandleWidth(7);
    splitter->setOpaqueResize(true);
    splitter->setChildrenCollapsible(false);

    const auto makePanel
        = [&](const QString& name, const QString& title, TItemList*& list, const QString& listName, QToolBar* bar) {
              auto* panel = new QWidget(splitter);
              panel->setObjectName(name);
              auto* layout = new QVBoxLayout(panel);
              layout->setContentsMargins(0, 0, 0, 0);
              layout->setSpacing(0);
              auto* header = new QWidget(panel);
              header->setObjectName(name + QStringLiteral("Header"));
              header->setFixedHeight(32);
              auto* headerLayout = new QHBoxLayout(header);
              headerLayout->setContentsMargins(6, 0, 0, 0);
              headerLayout->addWidget(new QLabel(title, header));
              headerLayout->addStretch();
              bar->setParent(header);
              headerLayout->addWidget(bar);
              layout->addWidget(header);
              list = new TItemList(panel);
              list->setObjectName(listName);
              layout->addWidget(list);
              return panel;
          };

    ActionToolBarPatterns = CreateHeaderBar(this, {RenameAdd, RenameEdit, RenameDuplicate, RenameDelete},
                                            {{RenameDelete, QStringLiteral("削除(&Z)...")}});
    ActionToolBarPatterns->setObjectName(QStringLiteral("ActionToolBarPatterns"));
    QToolBar* variableBar = CreateHeaderBar(
        this, {VariableAdd, VariableEdit, VariableDelete},
        {{VariableAdd, QStringLiteral("追加(&Y)...")}, {VariableDelete, QStringLiteral("削除(&Z)...")}});
    variableBar->setObjectName(QStringLiteral("ActionToolBarVariables"));

    QWidget* patterns = makePanel(QStringLiteral("PanelPatterns"), QStringLiteral("パターン"), ControlListPatterns,
                                  QStringLiteral("ControlListPatterns"), ActionToolBarPatterns);
    QWidget* variables = makePanel(QStringLiteral("PanelVariable"), QStringLiteral("変数"), ControlListVariable,
                                   QStringLiteral("ControlListVariable"), variableBar);
    splitter->addWidget(patterns);
    splitter->addWidget(variables);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->setSizes({665 - 281 - 7, 281});
    setCentralWidget(splitter);

    const QIcon deleteIcon = TImageCatalogue::Instance().Icon(QStringLiteral("Item\\ItemDelete"));
    const auto deleteButton = [&deleteIcon](const QString& hint) {
        return TItemList::TItemButton {deleteIcon, hint, &TListItemDelegate::DeleteButtonRect,
                                       [](int) { return true; }};
    };
    const QString patternHint = QStringLiteral("ファイルをパターンにドロップするとファイル名を変更します。");
    ControlListPatterns->setAccessibleName(QStringLiteral("パターン"));
    ControlListPatterns->setToolTip(patternHint);
    ControlListPatterns->setStatusTip(patternHint);
    ControlListPatterns->AddButton(
        deleteButton(QStringLiteral("パターン削除|パターンリストからパターンを削除します。")));
    ControlListPatterns->setItemDelegate(new TPatternItemDelegate(
        ControlListPatterns, [this] { return DropIndex; }, [this](int rId) { return PatternSampleForDrawing(rId); }));
    PopupActionBarPatterns = CreateListPopup(ControlListPatterns, QStringLiteral("PopupActionBarPatterns"),
                                             {RenameAdd, RenameEdit, RenameDuplicate, RenameDelete});
    PopupActionBarPatterns->addSeparator();
    PopupActionBarPatterns->addAction(RenameHeld);
    connect(ControlListPatterns, &TItemList::ButtonClicked, this, ReportingSlot(this, &TFormMain::RenameDeleteExecute));
    connect(ControlListPatterns, &QAbstractItemView::doubleClicked, this,
            ReportingSlot(this, &TFormMain::RenameEditExecute));
    connect(ControlListPatterns, &TItemList::EnterPressed, this, ReportingSlot(this, &TFormMain::RenameEditExecute));
    connect(ControlListPatterns, &TItemList::DeletePressed, this, ReportingSlot(this, &TFormMain::RenameDeleteExecute));
    AttachList(ControlListPatterns);
    ControlListPatterns->SetDragHandlers(
        [this](QDragMoveEvent* event) { RunReportingErrors([&] { ControlListPatternsDragOver(event); }); },
        [this](QDropEvent* event) { RunReportingErrors([&] { ControlListPatternsDragDrop(event); }); });

    // A first start shows two empty lists: each says how to begin.
    new TEmptyListHint(ControlListPatterns,
                       QStringLiteral("パターンがありません。\n「追加」でパターンを作るか、「ファイル」メニューから"
                                      "プロジェクトかサンプルを開いてください。"));

    const QString variableHint = QStringLiteral("ダブルクリックで変数を編集します。");
    ControlListVariable->setAccessibleName(QStringLiteral("変数"));
    ControlListVariable->setToolTip(variableHint);
    ControlListVariable->setStatusTip(variableHint);
    ControlListVariable->AddButton(deleteButton(QStringLiteral("変数削除|変数リストから変数を削除します。")));
    ControlListVariable->setItemDelegate(new TVariableItemDelegate(ControlListVariable, [this] { return DropIndex; }));
    // The third entry edits the selected pattern, not the variable.
    PopupActionBarVariables = CreateListPopup(ControlListVariable, QStringLiteral("PopupActionBarVariables"),
                                              {VariableAdd, VariableDelete, RenameEdit});
    connect(ControlListVariable, &TItemList::ButtonClicked, this,
            ReportingSlot(this, &TFormMain::VariableDeleteExecute));
    connect(ControlListVariable, &QAbstractItemView::doubleClicked, this,
            ReportingSlot(this, &TFormMain::VariableEditExecute));
    connect(ControlListVariable, &TItemList::EnterPressed, this, ReportingSlot(this, &TFormMain::VariableEditExecute));
    connect(ControlListVariable, &TItemList::DeletePressed, this,
            ReportingSlot(this, &TFormMain::VariableDeleteExecute));
    AttachList(ControlListVariable);
    new TEmptyListHint(
        ControlListVariable,
        QStringLiteral("変数がありません。\n「追加」で、パターンに使う連番や日時などの変数を作ります。"));
    ControlListVariable->SetDragHandlers(
        [this](QDragMoveEvent* event) { RunReportingErrors([&] { ControlListVariableDragOver(event); }); },
        [this](QDropEvent* event) { RunReportingErrors([&] { ControlListVariableDragDrop(event); }); });
}

QMenu* TFormMain::CreateListPopup(TItemList* list, const QString& name, const QList<QAction*>& actions)
{
    auto* menu = new QMenu(list);
    menu->setObjectName(name);
    auto* style = new TPopupMenuStyle;
    style->setParent(menu);
    menu->setStyle(style);
    menu->addActions(actions);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list reports the point in its viewport's coordinates.
    connect(list, &QWidget::customContextMenuRequested, menu, [list, menu](const QPoint& point) {
        RunReportingErrors([&] { menu->popup(list->viewport()->mapToGlobal(point)); });
    });
    return menu;
}

void TFormMain::CreateMenus()
{
    QMenu* fileMenu = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    fileMenu->addAction(FileOpen1);
    MenuItemRecent = fileMenu->addMenu(QStringLiteral("最近開いたファイル(&R)"));
    MenuItemRecent->setEnabled(false);
    MenuItemRecent->setToolTipsVisible(true);
    MenuItemExamples = fileMenu->addMenu(QStringLiteral("サンプルを開く(&E)"));
    MenuItemExamples->setEnabled(false);
    fileMenu->addAction(ActionFileSave);
    fileMenu->addAction(FileSaveAs1);
    fileMenu->addSeparator();
    fileMenu->addActions({ItemsPickFiles, ItemsPickFolder});
    fileMenu->addSeparator();
    fileMenu->addAction(FileExit1);

    QMenu* editMenu = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    editMenu->addActions({ActionUndo, ActionRedo});
    editMenu->addSeparator();
    editMenu->addActions({EditPaste, HeldClear});
    editMenu->addSeparator();
    editMenu->addAction(ActionHistory);
    QMenu* patternMenu = menuBar()->addMenu(QStringLiteral("パターン(&P)"));
    patternMenu->addActions({RenameAdd, RenameEdit, RenameDuplicate, RenameDelete});
    patternMenu->addSeparator();
    patternMenu->addAction(RenameHeld);
    QMenu* variableMenu = menuBar()->addMenu(QStringLiteral("変数(&V)"));
    variableMenu->addActions({VariableAdd, VariableEdit, VariableDelete});
    QMenu* helpMenu = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    helpMenu->addActions({ActionShortcuts, ActionUserGuide});
    helpMenu->addSeparator();
    helpMenu->addAction(ActionAbout);
}

QList<QPair<QString, QString>> TFormMain::ShortcutRows() const
{
    // The captions as the menus show them, without their access keys and the dots of a dialog.
    const auto caption = [](const QAction* action) {
        QString text = action->text();
        text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|\\.\\.\\.$")));
        // Undo and redo name the step they would take back: the list names the command.
        return text.remove(u'&').section(QStringLiteral(": "), 0, 0);
    };
    QList<QPair<QString, QString>> rows;
    for (const QAction* action : {FileOpen1, ActionFileSave, RenameAdd, RenameHeld, EditPaste, HeldClear, ActionUndo,
                                  ActionRedo, ActionUserGuide}) {
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::NativeText);
        rows.append({caption(action), keys.join(QStringLiteral("、"))});
    }
    // The lists' own keys, which no menu shows.
    rows.append({QStringLiteral("選択中のパターンや変数を編集"), QStringLiteral("Enter")});
    rows.append({QStringLiteral("選択中のパターンや変数を削除"), QStringLiteral("Delete")});
    rows.append({QStringLiteral("パターンと変数のリストを移る"), QStringLiteral("Tab")});
    return rows;
}

void TFormMain::ActionShortcutsExecute()
{
    TShortcutsDialog dialog(this, ShortcutRows());
    dialog.exec();
}

void TFormMain::ActionUserGuideExecute()
{
    if (!QFileInfo(FUserGuide).isFile()) {
        ShowInformation(this, QStringLiteral("ユーザー ガイドが見つかりません。\n%1").arg(FUserGuide));
        return;
    }
    // The desktop opens it with the program it has for such files.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(FUserGuide)))
        ShowInformation(this, QStringLiteral("ユーザー ガイドを開けませんでした。\n%1").arg(FUserGuide));
}

void TFormMain::UpdateActions()
{
    const bool pattern = ControlListPatterns->SelectedIndex() != -1;
    const bool variable = ControlListVariable->SelectedIndex() != -1;
    RenameEdit->setEnabled(pattern);
    RenameDuplicate->setEnabled(pattern);
    RenameDelete->setEnabled(pattern);
    VariableEdit->setEnabled(variable);
    VariableDelete->setEnabled(variable);
    HeldClear->setEnabled(!FHeldItems.isEmpty());
    RenameHeld->setEnabled(pattern && !FHeldItems.isEmpty());
    UpdateUndoActions();
    // The store says nothing when it changes: the title follows it whenever the window is idle.
    if (DataBase)
        setWindowModified(DataBase->Modified);
}

void TFormMain::UpdateUndoActions()
{
    // The access key stays at the end, where the captions carry it.
    ActionUndo->setEnabled(UndoStack->canUndo());
    ActionUndo->setText(UndoStack->canUndo() ? QStringLiteral("元に戻す: %1(&U)").arg(UndoStack->undoText())
                                             : QStringLiteral("元に戻す(&U)"));
    ActionRedo->setEnabled(UndoStack->canRedo());
    ActionRedo->setText(UndoStack->canRedo() ? QStringLiteral("やり直し: %1(&R)").arg(UndoStack->redoText())
                                             : QStringLiteral("やり直し(&R)"));
}

void TFormMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    RunReportingErrors([this] {
        if (StartFlag)
            FormShow();
    });
}

void TFormMain::BindList(TItemList* list, TListQuery* query, const QString& key, int& selectedId)
{
    list->setModel(query);
    // The selected item and the query's current row are one state: a selection moves the row,
    // and a row the store moves itself (a reopen puts it on the first row) moves the selection.
    connect(list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [query, key, &selectedId](const QModelIndex& current) {
                RunReportingErrors([&] {
                    query->SetCurrentRow(current.row());
                    if (current.isValid())
                        selectedId = query->FieldValue(current.row(), key).toInt();
                });
            });
    connect(query, &TListQuery::CurrentRowChanged, list,
            [list](int row) { RunReportingErrors([&] { list->SetSelectedIndex(row); }); });
}

void TFormMain::FormShow()
{
    // The store exists from here on: bind the lists to its standing lists.
    BindList(ControlListPatterns, DataBase->Renames, QStringLiteral("rId"), SelectedRenameId);
    BindList(ControlListVariable, DataBase->Variables, QStringLiteral("vId"), SelectedVariableId);
    ControlListPatterns->SetSelectedIndex(-1);
    ControlListVariable->SetSelectedIndex(-1);

    StartFromCommandLine();
    StartFlag = false;
    // Steps start from the project shown now.
    ProjectSteps->Rebase();
    UpdateRecentFiles();
    RecoverJournal();
    UpdateExamples();
    ControlListPatterns->setFocus();
}

void TFormMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Pattern editors and dialogs change the store while this window is inactive; a press
    // that may start a drag must not reload the lists under the pointer. What they changed
    // becomes a step either way.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !StartFlag) {
        RunReportingErrors([this] {
            ProjectSteps->RecordPending();
            if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
                RefreshLists();
        });
    }
}

void TFormMain::RefreshLists()
{
    const int pattern = ControlListPatterns->SelectedIndex();
    const int variable = ControlListVariable->SelectedIndex();
    DataBase->RefreshTarvolinDB();
    ControlListPatterns->SetSelectedIndex(pattern < DataBase->Renames->rowCount() ? pattern : -1);
    ControlListVariable->SetSelectedIndex(variable < DataBase->Variables->rowCount() ? variable : -1);
}

QString TFormMain::PatternSampleForDrawing(int rId) const
{
    // A value that cannot be read must not turn every repaint into an error box, nor may a
    // failure leave the painting through Qt: the item shows the reason instead, and a rename
    // with it still reports the error.
    try {
        QString sample = SystemPath::ForDisplay(DataBase->GetPatternSample(rId));
        // With no item, the store's stand-in name gives every sample a bare "." for an
        // extension: the pattern shows its own parts alone.
        if (!DropTarget->Dragging() && FHeldItems.isEmpty()
            && DataBase->SourceFileName == TDataBase::InitialSourceFileName && sample.endsWith(u'.'))
            sample.chop(1);
        if (DropTarget->Dragging())
            return SampleWithFurtherItems(sample, DropTarget->Items().size() - 1);
        return FHeldItems.isEmpty() ? sample : SampleWithFurtherItems(sample, FHeldItems.size() - 1);
    } catch (...) {
        return ExceptionMessage(std::current_exception());
    }
}

void TFormMain::RenameDuplicateExecute()
{
    ProjectSteps->Record(ProjectStepText::PatternDuplicate, [this] { DataBase->PatternDuplicate(SelectedRenameId); });
    RefreshLists();
}

void TFormMain::RenameDeleteExecute()
{
    ResetDrag();
    if (ControlListPatterns->SelectedIndex() != -1)
        ProjectSteps->Record(ProjectStepText::PatternDelete, [this] { DataBase->PatternDelete(SelectedRenameId); });
}

void TFormMain::VariableDeleteExecute()
{
    if (ControlListVariable->SelectedIndex() == -1)
        return;
    bool deleted = false;
    ProjectSteps->Record(ProjectStepText::VariableDelete,
                         [this, &deleted] { deleted = DataBase->VariableDelete(SelectedVariableId); });
    if (!deleted)
        ShowInformation(this, VariableNotDeletedText(DataBase->VariableUsers(SelectedVariableId)));
    ResetDrag();
    RefreshLists();
}
