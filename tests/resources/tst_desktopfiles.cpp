#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

const QString ResourcesDir = QStringLiteral(TARVOLIN_RESOURCES_DIR);
const QString DesktopFile = ResourcesDir + QStringLiteral("/tarvolin.desktop");
const QString MimeFile = ResourcesDir + QStringLiteral("/tarvolin-mime.xml");

// Runs a tool; returns its exit code and puts what it wrote into output.
int Run(const QString& program, const QStringList& arguments, QString* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return -1;
    *output = QString::fromLocal8Bit(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QStringList DesktopLines(const QString& path = DesktopFile)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

} // namespace

class TestDesktopFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void desktopEntryContents()
    {
        const QStringList lines = DesktopLines();
        QVERIFY(!lines.isEmpty());
        QCOMPARE(lines.first(), QStringLiteral("[Desktop Entry]"));
        QVERIFY(lines.contains(QStringLiteral("Type=Application")));
        QVERIFY(lines.contains(QStringLiteral("Name=Tarvolin")));
        // "Open With" passes every selected file.
        QVERIFY(lines.contains(QStringLiteral("Exec=tarvolin %F")));
        QVERIFY(lines.contains(QStringLiteral("Icon=tarvolin")));
        QVERIFY(lines.contains(QStringLiteral("MimeType=application/x-tarvolin-project;")));
        bool japaneseComment = false;
        for (const QString& line : lines)
            if (line.startsWith(QLatin1String("Comment")) && line.contains(QStringLiteral("ファイル")))
                japaneseComment = true;
        QVERIFY(japaneseComment);
    }

    void desktopEntryValidates()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (tool.isEmpty())
            QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        QString output;
        QCOMPARE(Run(tool, {DesktopFile}, &output), 0);
        QVERIFY2(!output.contains(QLatin1String("error")), qPrintable(output));
    }

    // The file managers' entries pass the selected items to the program under one caption.
    void fileManagerEntries_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("validates");
        QTest::newRow("Dolphin's service menu")
            << "tarvolin-rename.desktop"
            << QStringList {"[Desktop Entry]",
                            "Type=Service",
                            "MimeType=all/all;",
                            "X-KDE-ServiceTypes=KonqPopupMenu/Plugin",
                            "Actions=RenameWithTarvolin;",
                            "[Desktop Action RenameWithTarvolin]",
                            "Name=Tarvolin で名前を変更",
                            "Exec=tarvolin %F",
                            "Icon=tarvolin"}
            // A service menu is KDE's own kind of entry, which the validator does not know.
            << false;
        QTest::newRow("Thunar's send-to entry")
            << "tarvolin-sendto.desktop"
            << QStringList {"[Desktop Entry]", "Type=Application", "Name=Tarvolin で名前を変更", "Exec=tarvolin %F",
                            "Icon=tarvolin"}
            << true;
        QTest::newRow("Nemo's action") << "tarvolin-rename.nemo_action"
                                       << QStringList {"[Nemo Action]",     "Name=Tarvolin で名前を変更",
                                                       "Exec=tarvolin %F",  "Icon-Name=tarvolin",
                                                       "Selection=notnone", "Extensions=any;",
                                                       "Quote=double"}
                                       << false;
    }

    void fileManagerEntries()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, lines);
        QFETCH(bool, validates);
        const QString path = ResourcesDir + QStringLiteral("/filemanagers/") + file;
        const QStringList actual = DesktopLines(path);
        for (const QString& line : lines)
            QVERIFY2(actual.contains(line), qPrintable(line));
        if (!validates)
            return;
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (tool.isEmpty())
            QSKIP("desktop-file-validate is not installed (package desktop-file-utils)");
        QString output;
        QCOMPARE(Run(tool, {path}, &output), 0);
        QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));
    }

    void mimeTypeContents()
    {
        QFile file(MimeFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString type, glob, caseSensitive, magic, subClass;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            const auto attributes = xml.attributes();
            if (xml.name() == QLatin1String("mime-type"))
                type = attributes.value(QLatin1String("type")).toString();
            else if (xml.name() == QLatin1String("glob")) {
                glob = attributes.value(QLatin1String("pattern")).toString();
                caseSensitive = attributes.value(QLatin1String("case-sensitive")).toString();
            } else if (xml.name() == QLatin1String("match"))
                magic = attributes.value(QLatin1String("value")).toString();
            else if (xml.name() == QLatin1String("sub-class-of"))
                subClass = attributes.value(QLatin1String("type")).toString();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QCOMPARE(type, QStringLiteral("application/x-tarvolin-project"));
        QCOMPARE(glob, QStringLiteral("*.tvx"));
        QCOMPARE(caseSensitive, QStringLiteral("false"));
        QCOMPARE(magic, QStringLiteral("PK\\003\\004"));
        QCOMPARE(subClass, QStringLiteral("application/zip"));
    }

    void mimeTypeIsWellFormed()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
        if (tool.isEmpty())
            QSKIP("xmllint is not installed (package libxml2-utils)");
        QString output;
        QCOMPARE(Run(tool, {QStringLiteral("--noout"), MimeFile}, &output), 0);
        QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));
    }

    void mimeDatabaseTakesTheType()
    {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (tool.isEmpty())
            QSKIP("update-mime-database is not installed (package shared-mime-info)");
        QTemporaryDir mime;
        QVERIFY(QDir().mkpath(mime.filePath(QStringLiteral("packages"))));
        QVERIFY(QFile::copy(MimeFile, mime.filePath(QStringLiteral("packages/tarvolin.xml"))));
        QString output;
        QCOMPARE(Run(tool, {mime.path()}, &output), 0);
        QFile globs(mime.filePath(QStringLiteral("globs2")));
        QVERIFY(globs.open(QIODevice::ReadOnly | QIODevice::Text));
        const QString text = QString::fromUtf8(globs.readAll());
        // No ":cs" flag: the glob is case-insensitive.
        QVERIFY2(text.contains(QStringLiteral("application/x-tarvolin-project:*.tvx\n")), qPrintable(text));
        QVERIFY(QFile::exists(mime.filePath(QStringLiteral("application/x-tarvolin-project.xml"))));
    }
};

QTEST_GUILESS_MAIN(TestDesktopFiles)
#include "tst_desktopfiles.moc"
