// Undo and redo of drops: the items that go back and those that cannot, a long undo with its
// progress, and an open that clears the steps.

#include "MainWindowFixture.h"

#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

class TestUndoRedo : public MainWindowFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { Init(); }
    void cleanup() { Cleanup(); }

    void undoAndRedoOfDrops_data();
    void undoAndRedoOfDrops();
    void undoLeavesItemsItCannotMoveBack();
    void undoLeavesAnItemPutInThePlace();
    void longUndoShowsProgressAndStops();
    void openClearsUndoSteps_data();
    void openClearsUndoSteps();
};

void TestUndoRedo::undoAndRedoOfDrops_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("renamed");
    QTest::addColumn<QString>("step");
    QTest::newRow("one item") << QStringList {"photo.jpeg"} << QStringList {"B07.jpeg"} << "1 件の名前変更";
    QTest::newRow("a batch") << QStringList {"IMG_10.jpg", "IMG_2.jpg", "IMG_1.jpg"}
                             << QStringList {"B07.jpg", "B08.jpg", "B09.jpg"} << "3 件の名前変更";
}

// A drop is one step: undo gives every item its old name and the counter its value before the
// drop; redo gives the drop's names and the counter's value after it again.
void TestUndoRedo::undoAndRedoOfDrops()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, renamed);
    QFETCH(QString, step);
    MakeStoreAndWindow();
    const QString undo = QStringLiteral("元に戻す(&U)");
    const QString redo = QStringLiteral("やり直し(&R)");
    QCOMPARE(UndoCaptions(), (QStringList {"(disabled) " + undo, "(disabled) " + redo}));
    QCOMPARE(m_form->ActionUndo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(
        m_form->ActionRedo->shortcuts(),
        (QList<QKeySequence> {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    QCOMPARE(m_form->ActionUndo->statusTip(), QStringLiteral("直前のファイル名の変更を元に戻します。"));
    QVERIFY(!m_form->ActionUndo->icon().isNull() && !m_form->ActionRedo->icon().isNull());
    // The Edit menu stands between File and Pattern.
    QStringList menus;
    for (const QAction* menu : m_form->menuBar()->actions())
        menus << menu->text();
    QCOMPARE(menus, (QStringList {"ファイル(&F)", "編集(&E)", "パターン(&P)", "変数(&V)"}));
    // Undo and redo come first; pasting the items to rename follows; the history is last.
    const QList<QAction*> editActions = m_form->menuBar()->actions().at(1)->menu()->actions();
    QCOMPARE(editActions.mid(0, 2), (QList<QAction*> {m_form->ActionUndo, m_form->ActionRedo}));
    QVERIFY(editActions.last()->isSeparator() == false);
    QVERIFY(editActions[editActions.size() - 2]->isSeparator());
    QCOMPARE(editActions.last(), m_form->ActionHistory);
    QCOMPARE(m_form->ActionHistory->text(), QStringLiteral("履歴(&H)..."));

    const QStringList items = MakeFiles(names);
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    BatchConfirmSeam::PushAnswer(true);
    DragFiles(items, PatternCenter(1), true);
    const auto files = [this] { return QDir(m_dir->path()).entryList(QDir::Files, QDir::Name); };
    QCOMPARE(files(), renamed);
    const QString after = QString::number(7 + names.size());
    QCOMPARE(VariableData(1), after);
    QCOMPARE(UndoCaptions(), (QStringList {"元に戻す: " + step + "(&U)", "(disabled) " + redo}));

    m_db->Modified = false;
    m_form->ActionUndo->trigger();
    QStringList sorted = names;
    sorted.sort();
    QCOMPARE(files(), sorted);
    for (const QString& name : names)
        QCOMPARE(ReadFile(name), name.toUtf8());
    QCOMPARE(VariableData(1), QStringLiteral("7"));
    // The lists were reloaded and show the counter put back.
    QCOMPARE(m_db->Variables->FieldValue(0, QStringLiteral("Data")).toString(), QStringLiteral("7"));
    QVERIFY(m_db->Modified);
    QCOMPARE(UndoCaptions(), (QStringList {"(disabled) " + undo, "やり直し: " + step + "(&R)"}));

    m_db->Modified = false;
    m_form->ActionRedo->trigger();
    QCOMPARE(files(), renamed);
    QCOMPARE(ReadFile(renamed.last()), items.first().section(u'/', -1).toUtf8());
    QCOMPARE(m_db->Variables->FieldValue(0, QStringLiteral("Data")).toString(), after);
    QVERIFY(m_db->Modified);
    QCOMPARE(UndoCaptions(), (QStringList {"元に戻す: " + step + "(&U)", "(disabled) " + redo}));
    QCOMPARE(MessageBoxSeam::Shown().size(), names.size() == 1 ? 1 : 0);
}

// An item whose old name was taken meanwhile, or which is gone, stays and is reported; the rest
// go back. A redo moves only the items that went back, numbered when their name was taken.
void TestUndoRedo::undoLeavesItemsItCannotMoveBack()
{
    MakeStoreAndWindow();
    const QStringList items = MakeFiles({"IMG_1.jpg", "IMG_2.jpg", "IMG_10.jpg"});
    BatchConfirmSeam::PushAnswer(true);
    DragFiles(items, PatternCenter(1), true);
    QCOMPARE(ReadFile("B08.jpg"), QByteArray("IMG_2.jpg"));
    MakeFiles({"IMG_2.jpg"});
    QVERIFY(QFile::remove(m_dir->filePath("B09.jpg")));

    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->UpdateActions();
    m_form->ActionUndo->trigger();
    QCOMPARE(ReadFile("IMG_1.jpg"), QByteArray("IMG_1.jpg"));
    QCOMPARE(ReadFile("B08.jpg"), QByteArray("IMG_2.jpg"));
    QCOMPARE(ReadFile("IMG_2.jpg"), QByteArray("IMG_2.jpg"));
    QCOMPARE(VariableData(1), QStringLiteral("7"));
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    const TShownMessage& report = MessageBoxSeam::Shown().at(0);
    QCOMPARE(report.Kind, TMsgDlgType::Information);
    QCOMPARE(report.Window, m_form.get());
    // Last item first, as they were tried, each with the old name it was to get back.
    const QStringList lines = report.Text.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("2 件の名前を変更できませんでした。"));
    QVERIFY2(lines[1].startsWith(QStringLiteral("「B09.jpg」 → 「IMG_10.jpg」： "))
                 && lines[2].startsWith(QStringLiteral("「B08.jpg」 → 「IMG_2.jpg」： ")),
             qPrintable(report.Text));
    // Redo moves the one item that went back; the step's two others stay where they are.
    QCOMPARE(UndoCaptions(), (QStringList {"(disabled) 元に戻す(&U)", "やり直し: 1 件の名前変更(&R)"}));

    MakeFiles({"B07.jpg"});
    MessageBoxSeam::Clear();
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->UpdateActions();
    m_form->ActionRedo->trigger();
    QCOMPARE(ReadFile("B07 (1).jpg"), QByteArray("IMG_1.jpg"));
    QCOMPARE(ReadFile("B08.jpg"), QByteArray("IMG_2.jpg"));
    QCOMPARE(VariableData(1), QStringLiteral("10"));
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(
        MessageBoxSeam::Shown().at(0).Text,
        QStringLiteral("1 件はすでに同じ名前があるため、括弧付きの数値を付加しました。\n「IMG_1.jpg」： B07 (1).jpg"));
    QCOMPARE(UndoCaptions(), (QStringList {"元に戻す: 3 件の名前変更(&U)", "(disabled) やり直し(&R)"}));

    // The next undo starts from the numbered name; the item whose old name is taken still stays.
    MessageBoxSeam::Clear();
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->UpdateActions();
    m_form->ActionUndo->trigger();
    QCOMPARE(ReadFile("IMG_1.jpg"), QByteArray("IMG_1.jpg"));
    QCOMPARE(ReadFile("B08.jpg"), QByteArray("IMG_2.jpg"));
    QVERIFY(MessageBoxSeam::Shown().at(0).Text.startsWith(QStringLiteral("2 件の名前を変更できませんでした。")));
}

// Renamed, then moved away and another file put at the new name: Ctrl+Z leaves that file and
// says why; the other item goes back.
void TestUndoRedo::undoLeavesAnItemPutInThePlace()
{
    MakeStoreAndWindow();
    const QStringList items = MakeFiles({"IMG_1.jpg", "IMG_2.jpg"});
    BatchConfirmSeam::PushAnswer(true);
    DragFiles(items, PatternCenter(1), true);
    QCOMPARE(ReadFile("B07.jpg"), QByteArray("IMG_1.jpg"));
    QVERIFY(QFile::rename(m_dir->filePath("B07.jpg"), m_dir->filePath("elsewhere.jpg")));
    MakeFiles({"B07.jpg"});

    MessageBoxSeam::PushAnswer(TModalResult::OK);
    m_form->UpdateActions();
    QTest::keyClick(m_form.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(ReadFile("IMG_2.jpg"), QByteArray("IMG_2.jpg"));
    QCOMPARE(ReadFile("B07.jpg"), QByteArray("B07.jpg"));
    QVERIFY(!QFile::exists(m_dir->filePath("IMG_1.jpg")));
    QCOMPARE(MessageBoxSeam::Shown().size(), 1);
    QCOMPARE(MessageBoxSeam::Shown().at(0).Text,
             QStringLiteral(
                 "1 件の名前を変更できませんでした。\n「B07.jpg」 → 「IMG_1.jpg」： 別の項目に置き換えられています"));
}

// Undoing a long drop shows the drop's progress, and Cancel stops it between two items: the items
// not reached keep their new names, and a redo takes back only those that went back.
void TestUndoRedo::longUndoShowsProgressAndStops()
{
    MakeStoreAndWindow();
    QStringList names;
    for (int i = 1; i <= 250; ++i)
        names << QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'));
    const QStringList items = MakeFiles(names);
    BatchConfirmSeam::PushAnswer(true);
    DragFiles(items, PatternCenter(1), true);
    QCOMPARE(QDir(m_dir->path()).entryList({"B*.txt"}, QDir::Files).size(), 250);

    int shownMaximum = 0;
    QTimer user;
    user.setInterval(0);
    connect(&user, &QTimer::timeout, this, [&] {
        auto* progress = m_form->findChild<QProgressDialog*>();
        if (progress && progress->isVisible()) {
            shownMaximum = progress->maximum();
            if (progress->value() >= 100) {
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                user.stop();
            }
        }
    });
    user.start();
    m_form->UpdateActions();
    m_form->ActionUndo->trigger();
    user.stop();
    QCOMPARE(shownMaximum, 250);
    const int restored = static_cast<int>(QDir(m_dir->path()).entryList({"f*.txt"}, QDir::Files).size());
    QVERIFY2(restored >= 100 && restored < 250, qPrintable(QString::number(restored)));
    QCOMPARE(QDir(m_dir->path()).entryList({"B*.txt"}, QDir::Files).size(), 250 - restored);
    // Last first: the last items went back, the first ones wait.
    QCOMPARE(ReadFile(names.last()), names.last().toUtf8());
    QCOMPARE(ReadFile("B07.txt"), QByteArray("f001.txt"));

    m_form->UpdateActions();
    m_form->ActionRedo->trigger();
    QCOMPARE(QDir(m_dir->path()).entryList({"B*.txt"}, QDir::Files).size(), 250);
}

void TestUndoRedo::openClearsUndoSteps_data()
{
    QTest::addColumn<bool>("readable");
    QTest::newRow("a project") << true;
    // The store stays as it was, and so do its steps.
    QTest::newRow("a file that cannot be read") << false;
}

void TestUndoRedo::openClearsUndoSteps()
{
    QFETCH(bool, readable);
    MakeStoreAndWindow();
    const QString item = MakeFiles({"photo.jpeg"}).first();
    MessageBoxSeam::PushAnswer(TModalResult::OK);
    DragFile(item, PatternCenter(1), true);
    m_form->UpdateActions();
    m_form->ActionUndo->trigger();
    QCOMPARE(m_form->UndoStack->count(), 1);
    QVERIFY(m_form->UndoStack->canRedo());
    // Without the question about unsaved changes.
    m_db->Modified = false;

    QString project = SaveFixture(QStringLiteral("Project.tvx"));
    if (!readable) {
        project = m_dir->filePath(QStringLiteral("Broken.tvx"));
        QFile broken(project);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not an archive");
    }
    FileDialogs::SetNextFileName(project);
    m_form->FileOpen1->trigger();
    QCOMPARE(m_information.size(), readable ? 0 : 1);
    QCOMPARE(m_form->UndoStack->count(), readable ? 0 : 1);
    const QStringList captions = readable ? QStringList {"(disabled) 元に戻す(&U)", "(disabled) やり直し(&R)"}
                                          : QStringList {"(disabled) 元に戻す(&U)", "やり直し: 1 件の名前変更(&R)"};
    QCOMPARE(UndoCaptions(), captions);
    QVERIFY(QFile::exists(item));
}

QTEST_MAIN(TestUndoRedo)
#include "tst_undoredo.moc"
