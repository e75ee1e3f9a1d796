// The file dialogs keep nothing between runs: Qt's widget dialog would read and write its
// state (history, last folder, view mode) in the user's QtProject.conf. The test runs with a
// home and a configuration folder of its own, set before the application starts.
#include "FileDialogs.h"
#include "Translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

class TestFileDialogs : public QObject
{
    Q_OBJECT

public:
    explicit TestFileDialogs(QString home)
        : m_home(std::move(home))
    { }

private Q_SLOTS:
    void openAndSaveKeepNoState();
    void dialogsSpeakJapaneseAtAUsefulSize();

private:
    QStringList FilesUnderHome() const;
    // Runs every dialog (open, save, pick files, pick folder), each cancelled at once;
    // returns their view modes.
    QStringList OpenAndCancelBoth();

    const QString m_home;
};

QStringList TestFileDialogs::FilesUnderHome() const
{
    QStringList files;
    QDirIterator it(m_home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

QStringList TestFileDialogs::OpenAndCancelBoth()
{
    QStringList views;
    const std::function<bool()> dialogs[] = {
        [] { return !FileDialogs::ExecuteOpen(nullptr, {}).isEmpty(); },
        [] { return !FileDialogs::ExecuteSave(nullptr, {}).isEmpty(); },
        [] { return !FileDialogs::ExecutePickFiles(nullptr).isEmpty(); },
        [] { return !FileDialogs::ExecutePickFolder(nullptr).isEmpty(); },
    };
    for (const auto& execute : dialogs) {
        QTimer::singleShot(0, [&views] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            views << (!dialog                                       ? QStringLiteral("none")
                          : dialog->viewMode() == QFileDialog::List ? QStringLiteral("list")
                                                                    : QStringLiteral("detail"));
            if (dialog)
                dialog->reject();
        });
        if (execute())
            views << QStringLiteral("chosen");
    }
    return views;
}

void TestFileDialogs::openAndSaveKeepNoState()
{
    QCOMPARE(OpenAndCancelBoth(), (QStringList {"detail", "detail", "detail", "detail"}));
    QCOMPARE(FilesUnderHome(), QStringList());

    // What another Qt program left behind: a dialog that read it would open in list view,
    // not in its default detail view.
    const QString conf = m_home + QStringLiteral("/config/QtProject.conf");
    QVERIFY(QDir().mkpath(m_home + QStringLiteral("/config")));
    QFile file(conf);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray left = "[FileDialog]\nviewMode=List\nlastVisited=file:///\nhistory=file:///\n";
    file.write(left);
    file.close();
    QCOMPARE(OpenAndCancelBoth(), (QStringList {"detail", "detail", "detail", "detail"}));
    QCOMPARE(FilesUnderHome(), QStringList {conf});
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), left);
}

// Every text a dialog shows (its caption, labels, buttons and their tips, lists, column
// headers, and the type Qt names a folder by) is Japanese: no English word in sight beyond the
// program's own name and the extension. And it opens large enough for a folder of photos.
void TestFileDialogs::dialogsSpeakJapaneseAtAUsefulSize()
{
    if (!InstallJapaneseTranslation(*QCoreApplication::instance()))
        QSKIP("Qt's Japanese translation is not installed");
    QCOMPARE(QFileIconProvider().type(QFileInfo(m_home)), QStringLiteral("フォルダー"));

    QWidget window;
    window.resize(300, 200);
    window.show();
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    const QStringList allowed {QStringLiteral("Tarvolin"), QStringLiteral("tvx")};
    const std::function<QString()> dialogs[] = {
        [&window, this] {
            return FileDialogs::ExecuteOpen(&window, {{}, m_home});
        },
        [&window, this] {
            return FileDialogs::ExecuteSave(&window, {{}, m_home});
        },
        [&window] { return FileDialogs::ExecutePickFiles(&window).value(0); },
        [&window] { return FileDialogs::ExecutePickFolder(&window).value(0); },
    };
    for (const auto& execute : dialogs) {
        QStringList texts;
        QSize size;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            size = dialog->size();
            texts << dialog->windowTitle();
            for (const QLabel* label : dialog->findChildren<QLabel*>()) {
                if (label->isVisible())
                    texts << label->text();
            }
            for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
                if (button->isVisible())
                    texts << button->text() << button->toolTip();
            }
            for (const QComboBox* box : dialog->findChildren<QComboBox*>()) {
                if (!box->isVisible() || box->isEditable())
                    continue;
                for (int index = 0; index < box->count(); ++index)
                    texts << box->itemText(index);
            }
            for (const QTreeView* view : dialog->findChildren<QTreeView*>()) {
                const QAbstractItemModel* model = view->model();
                for (int column = 0; view->isVisible() && column < model->columnCount(); ++column)
                    texts << model->headerData(column, Qt::Horizontal).toString();
            }
            dialog->reject();
        });
        execute();
        QVERIFY(!texts.isEmpty());
        QStringList words;
        for (const QString& text : texts) {
            // A folder's path is the user's, in whatever language.
            if (QDir::isAbsolutePath(text))
                continue;
            for (const QRegularExpressionMatch& match : english.globalMatch(text)) {
                if (!allowed.contains(match.captured()))
                    words << QStringLiteral("%1 (in \"%2\")").arg(match.captured(), text);
            }
        }
        QVERIFY2(words.isEmpty(), qPrintable(words.join(QStringLiteral(", "))));
        // 760 by 520, or nine tenths of a screen smaller than that (the test's is 800 by 600).
        const QSize useful = QSize(760, 520).boundedTo(window.screen()->availableGeometry().size() * 9 / 10);
        QVERIFY2(size.width() >= useful.width() && size.height() >= useful.height(),
                 qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    }
}

int main(int argc, char* argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/config")));
    QApplication application(argc, argv);
    TestFileDialogs test(home.path());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_filedialogs.moc"
