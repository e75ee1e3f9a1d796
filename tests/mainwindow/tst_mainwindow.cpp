// The main window itself: its actions as the selections change, what it keeps from being deleted,
// its items' texts and buttons, its menus, bars and sizes, and where its errors are reported.

#include "../support/ItemContrast.h"
#include "ListItemDelegates.h"
#include "MainWindowFixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QUndoStack>

class TestMainWindow : public MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void actionsFollowSelections();
    void variableInUseIsNotDeleted_data();
    void variableInUseIsNotDeleted();
    void itemTextsReadable_data();
    void itemTextsReadable();
    void itemButtonDeletesItsOwnItem();
    void noMenuOverBars_data();
    void noMenuOverBars();
    void designedSizes();
    void hoverMovesNothing_data();
    void hoverMovesNothing();
    void errorsAreReportedWhereTheyArise_data();
    void errorsAreReportedWhereTheyArise();
};

void TestMainWindow::actionsFollowSelections()
{
    MakeStoreAndWindow();
    m_form->UpdateActions();
    QCOMPARE(m_form->RenameEdit->isEnabled(), false);
    QCOMPARE(m_form->RenameDuplicate->isEnabled(), false);
    QCOMPARE(m_form->VariableDelete->isEnabled(), false);
    QCOMPARE(m_form->RenameAdd->isEnabled(), true);
    QCOMPARE(m_form->FileOpen1->isEnabled(), true);

    m_form->ControlListPatterns->SetSelectedIndex(1);
    m_form->UpdateActions();
    QCOMPARE(m_form->RenameEdit->isEnabled(), true);
    QCOMPARE(m_form->RenameDelete->isEnabled(), true);
    QCOMPARE(m_form->VariableEdit->isEnabled(), false);
    QCOMPARE(m_form->SelectedRenameId, 2);
    QCOMPARE(m_db->Renames->CurrentRow(), 1);

    m_form->ControlListVariable->SetSelectedIndex(0);
    m_form->UpdateActions();
    QCOMPARE(m_form->VariableEdit->isEnabled(), true);
    QCOMPARE(m_form->SelectedVariableId, 1);
    // The variable pop-up's third entry edits the selected pattern.
    QCOMPARE(m_form->PopupActionBarVariables->actions(),
             (QList<QAction*> {m_form->VariableAdd, m_form->VariableDelete, m_form->RenameEdit}));
}

void TestMainWindow::variableInUseIsNotDeleted_data()
{
    QTest::addColumn<QStringList>("users");
    QTest::addColumn<QString>("named");
    QTest::newRow("one pattern") << QStringList {"second"} << "「second」";
    QTest::newRow("in list order") << QStringList {"first", "second"} << "「first」、「second」";
    QTest::newRow("the rest counted") << QStringList {"first", "second", "u3", "u4", "u5", "u6", "u7"}
                                      << "「first」、「second」、「u3」、「u4」、「u5」 ほか 2 件";
}

// The refusal stays as it was; a second line names the patterns that use the variable.
void TestMainWindow::variableInUseIsNotDeleted()
{
    QFETCH(QStringList, users);
    QFETCH(QString, named);
    MakeStoreAndWindow();
    const QSqlDatabase db = m_db->Connection();
    for (const QString& name : users.mid(2))
        Exec(db, QStringLiteral("INSERT INTO RenamesTable (Name) VALUES ('%1')").arg(name));
    // "first" links the counter twice; it is named once.
    if (users.contains(QStringLiteral("first"))) {
        Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 4, NULL, 1)");
        Exec(db, "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 3, 4, NULL, 1)");
    }
    Exec(db,
         "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) SELECT rId, 1, 4, NULL, 1 FROM RenamesTable "
         "WHERE rId > 2");
    m_db->RefreshTarvolinDB();
    m_db->Modified = false;

    m_form->ControlListVariable->SetSelectedIndex(0);
    m_form->UpdateActions();
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->VariableDelete->trigger();
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown().at(0).Text,
             QStringLiteral("削除できません(使用中など)。\n使用しているパターン： ") + named);
    QCOMPARE(m_db->Variables->rowCount(), 2);
    QCOMPARE(m_db->Modified, false);

    m_form->ControlListVariable->SetSelectedIndex(1);
    m_form->VariableDelete->trigger();
    QCOMPARE(m_db->Variables->rowCount(), 1);
    QCOMPARE(m_db->Modified, true);
}

void TestMainWindow::itemTextsReadable_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("state");
    for (const char* list : {"ControlListPatterns", "ControlListVariable"}) {
        for (const char* state :
             {"normal", "under the pointer", "selected", "drop mark", "selected under the drop mark"})
            QTest::addRow("%s, %s", list, state) << list << state;
    }
}

// Every text an item draws, the grey ones (sample, type name) among them, reads at 4.5:1 or
// better on every background the item takes.
void TestMainWindow::itemTextsReadable()
{
    QFETCH(QString, list);
    QFETCH(QString, state);
    MakeStoreAndWindow();
    auto* view = m_form->findChild<TItemList*>(list);
    if (state == u"under the pointer")
        QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
    if (state.endsWith(QStringLiteral("drop mark")))
        m_form->DropIndex = 1;
    const std::vector<TPaintedText> texts = PaintItem(view, 1, state.startsWith(QStringLiteral("selected")));
    // The name and the sample, or the type name, the name and the value; a text of several
    // fonts comes in pieces.
    QVERIFY(texts.size() >= size_t(list == u"ControlListPatterns" ? 2 : 3));
    VerifyReadable(texts);
    m_form->DropIndex = -1;
}

void TestMainWindow::itemButtonDeletesItsOwnItem()
{
    MakeStoreAndWindow();
    TItemList* list = m_form->ControlListPatterns;
    list->SetSelectedIndex(0);
    const QRect second = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TListItemDelegate::DeleteButtonRect(second).center());
    QCOMPARE(m_db->Renames->rowCount(), 1);
    QCOMPARE(m_db->Renames->FieldValue(0, QStringLiteral("Name")).toString(), QStringLiteral("first"));
    // The store reloaded the list itself: its current row, the first, is the selected item.
    QCOMPARE(list->SelectedIndex(), 0);
    QCOMPARE(m_form->SelectedRenameId, 1);
    m_form->UpdateActions();
    QVERIFY(m_form->RenameEdit->isEnabled());
    QVERIFY(m_form->RenameDelete->isEnabled());
}

void TestMainWindow::noMenuOverBars_data()
{
    QTest::addColumn<QString>("bar");
    QTest::newRow("tool bar") << "ActionToolBar1";
    QTest::newRow("menu bar") << "menu bar";
}

void TestMainWindow::noMenuOverBars()
{
    QFETCH(QString, bar);
    MakeStoreAndWindow();
    QWidget* widget = bar == QStringLiteral("menu bar") ? static_cast<QWidget*>(m_form->menuBar())
                                                        : m_form->findChild<QToolBar*>(bar);
    QVERIFY(widget);
    // Right of the bar's entries, where Qt would offer to hide the tool bar.
    const QPoint point(widget->width() - 10, widget->height() / 2);
    QWidget* shown = nullptr;
    QTimer::singleShot(0, widget, [&shown] {
        shown = QApplication::activePopupWidget();
        if (shown)
            shown->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, widget->mapToGlobal(point));
    QCoreApplication::sendEvent(widget, &event);
    QCoreApplication::processEvents();
    QCOMPARE(shown, nullptr);
}

void TestMainWindow::designedSizes()
{
    MakeStoreAndWindow();
    // The designed size is the client area, the menu bar comes on top of it.
    QCOMPARE(m_form->width(), 665);
    QCOMPARE(m_form->height() - m_form->menuBar()->height(), 450);

    for (QMenu* menu : {m_form->PopupActionBarPatterns, m_form->PopupActionBarVariables})
        QCOMPARE(menu->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, menu), 24);
    // The pattern commands, then (after a separator) the rename of the held items.
    QCOMPARE(m_form->PopupActionBarPatterns->actions().mid(0, 4),
             (QList<QAction*> {m_form->RenameAdd, m_form->RenameEdit, m_form->RenameDuplicate, m_form->RenameDelete}));
    QCOMPARE(m_form->PopupActionBarPatterns->actions().at(5), m_form->RenameHeld);
    TItemList* list = m_form->ControlListPatterns;
    const QPoint point = list->viewport()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, list->viewport()->mapToGlobal(point));
    QCoreApplication::sendEvent(list->viewport(), &event);
    QTRY_VERIFY(m_form->PopupActionBarPatterns->isVisible());
    m_form->PopupActionBarPatterns->close();
}

void TestMainWindow::hoverMovesNothing_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("patterns") << "ControlListPatterns";
    QTest::newRow("variables") << "ControlListVariable";
}

void TestMainWindow::hoverMovesNothing()
{
    QFETCH(QString, list);
    MakeStoreAndWindow();
    auto* view = m_form->findChild<TItemList*>(list);
    const QRect item = view->visualRect(view->model()->index(0, 0));
    QTest::mouseMove(view->viewport(), view->visualRect(view->model()->index(1, 0)).center());
    const QImage away = view->viewport()->grab(item).toImage();
    QTest::mouseMove(view->viewport(), item.center());
    QCOMPARE(view->HotIndex(), 0);
    const QImage over = view->viewport()->grab(item).toImage();
    // The button appears; everything left of it stays where it was.
    QVERIFY(over != away);
    const QRect button = TListItemDelegate::DeleteButtonRect(item).translated(-item.topLeft());
    const QRect texts(0, 0, button.left(), item.height());
    QCOMPARE(over.copy(texts), away.copy(texts));
}

void TestMainWindow::errorsAreReportedWhereTheyArise_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("action") << "action";
    QTest::newRow("item button") << "item button";
    QTest::newRow("drop") << "drop";
    QTest::newRow("undo") << "undo";
}

void TestMainWindow::errorsAreReportedWhereTheyArise()
{
    QFETCH(QString, where);
    MakeStoreAndWindow();
    const QString item = m_dir->filePath(QStringLiteral("photo.jpeg"));
    QVERIFY(QFile(item).open(QIODevice::WriteOnly));
    if (where == QStringLiteral("undo")) {
        MessageBoxSeam::PushAnswer(TModalResult::OK);
        DragFile(item, PatternCenter(1), true);
        MessageBoxSeam::Clear();
        // Putting the counter back now fails in the database.
        Exec(m_db->Connection(), "ALTER TABLE VariablesTable RENAME TO VariablesGone");
    } else {
        // Every statement on the parts now fails in the database.
        Exec(m_db->Connection(), "ALTER TABLE PatternsTable RENAME TO PatternsGone");
    }
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    TItemList* list = m_form->ControlListPatterns;
    if (where == QStringLiteral("action")) {
        list->SetSelectedIndex(0);
        m_form->RenameDuplicate->trigger();
    } else if (where == QStringLiteral("item button")) {
        const QRect first = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, TListItemDelegate::DeleteButtonRect(first).center());
    } else if (where == QStringLiteral("undo")) {
        m_form->UpdateActions();
        m_form->ActionUndo->trigger();
        // The item went back before the failure, and the step stands undone.
        QVERIFY(QFile::exists(item));
        QVERIFY(m_form->UndoStack->canRedo());
    } else {
        // The source still learns the effect of its drop.
        QCOMPARE(DropUrls({QUrl::fromLocalFile(item)}, PatternCenter(1), Qt::CopyAction), Qt::CopyAction);
        QVERIFY(QFile::exists(item));
    }
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown().at(0).Kind, TMsgDlgType::Error);
    QVERIFY(!MessageBoxSeam::Shown().at(0).Text.isEmpty());
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
