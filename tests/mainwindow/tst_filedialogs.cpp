// The file dialogs keep nothing between runs: Qt's widget dialog would read and write its
// state (history, last folder, view mode) in the user's QtProject.conf. The test runs with a
// home and a configuration folder of its own, set before the application starts.
#include "FileDialogs.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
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
