#include "PathPieces.h"

#include <QTest>

class TestPathPieces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pieces_data();
    void pieces();
    void invalidCharacters_data();
    void invalidCharacters();
};

void TestPathPieces::pieces_data()
{
    QTest::addColumn<bool>("windows");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("parent");

    QTest::newRow("linux file with two dots") << false << "/home/u/report.final.txt"
                                              << "/home/u"
                                              << "report.final.txt"
                                              << ".txt"
                                              << "report.final"
                                              << "/home/u/";
    QTest::newRow("linux file in dotted folder") << false << "/home/u/data.set/notes"
                                                 << "/home/u/data.set"
                                                 << "notes"
                                                 << ""
                                                 << "notes"
                                                 << "/home/u/data.set/";
    QTest::newRow("linux dotted folder itself") << false << "/home/u/data.set"
                                                << "/home/u"
                                                << "data.set"
                                                << ".set"
                                                << "data"
                                                << "/home/u/";
    QTest::newRow("start value") << false << "元ファイル名."
                                 << ""
                                 << "元ファイル名."
                                 << "."
                                 << "元ファイル名"
                                 << "";
    QTest::newRow("only dot first") << false << "/tmp/.bashrc"
                                    << "/tmp"
                                    << ".bashrc"
                                    << ".bashrc"
                                    << ""
                                    << "/tmp/";
    QTest::newRow("hidden with extension") << false << "/tmp/.config.old"
                                           << "/tmp"
                                           << ".config.old"
                                           << ".old"
                                           << ".config"
                                           << "/tmp/";
    QTest::newRow("linux colon is a character") << false << "/tmp/a:b.txt"
                                                << "/tmp"
                                                << "a:b.txt"
                                                << ".txt"
                                                << "a:b"
                                                << "/tmp/";
    QTest::newRow("linux backslash is a character") << false << "/tmp/a\\b.txt"
                                                    << "/tmp"
                                                    << "a\\b.txt"
                                                    << ".txt"
                                                    << "a\\b"
                                                    << "/tmp/";
    QTest::newRow("linux root file") << false << "/file.txt"
                                     << ""
                                     << "file.txt"
                                     << ".txt"
                                     << "file"
                                     << "/";
    QTest::newRow("no separator no dot") << false << "plain"
                                         << ""
                                         << "plain"
                                         << ""
                                         << "plain"
                                         << "";

    QTest::newRow("windows file") << true << "C:\\Users\\u\\report.final.txt"
                                  << "C:\\Users\\u"
                                  << "report.final.txt"
                                  << ".txt"
                                  << "report.final"
                                  << "C:\\Users\\u\\";
    QTest::newRow("windows drive root") << true << "C:\\file.txt"
                                        << "C:\\"
                                        << "file.txt"
                                        << ".txt"
                                        << "file"
                                        << "C:\\";
    QTest::newRow("windows slash separates folders") << true << "C:\\a/b.c/d"
                                                     << "C:\\a/b.c"
                                                     << "d"
                                                     << ""
                                                     << "d"
                                                     << "C:\\";
    QTest::newRow("windows drive colon ends name") << true << "C:file.txt"
                                                   << ""
                                                   << "file.txt"
                                                   << ".txt"
                                                   << "file"
                                                   << "C:";
}

void TestPathPieces::pieces()
{
    QFETCH(bool, windows);
    QFETCH(QString, path);
    const PathSyntax& syntax = windows ? PathSyntax::Windows() : PathSyntax::Linux();
    QTEST(PathPieces::Folder(path, syntax), "folder");
    QTEST(PathPieces::Name(path, syntax), "name");
    QFETCH(QString, name);
    QCOMPARE(PathPieces::NameSize(path, syntax), name.size());
    QTEST(PathPieces::Extension(path, syntax), "extension");
    QTEST(PathPieces::NameWithoutExtension(path, syntax), "base");
    QTEST(PathPieces::ParentPath(path, syntax), "parent");
}

void TestPathPieces::invalidCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("invalid");
    QTest::newRow("plain") << "report 2024.txt" << false;
    QTest::newRow("question and asterisk") << "what?*.txt" << false;
    QTest::newRow("japanese and emoji") << "元ファイル名📄.txt" << false;
    QTest::newRow("double quote") << "say \"hi\".txt" << true;
    QTest::newRow("less than") << "a<b" << true;
    QTest::newRow("greater than") << "a>b" << true;
    QTest::newRow("bar") << "a|b" << true;
    QTest::newRow("tab") << "a\tb" << true;
    QTest::newRow("newline") << "a\nb" << true;
}

void TestPathPieces::invalidCharacters()
{
    QFETCH(QString, text);
    QTEST(PathPieces::HasInvalidCharacters(text), "invalid");
}

QTEST_GUILESS_MAIN(TestPathPieces)
#include "tst_pathpieces.moc"
