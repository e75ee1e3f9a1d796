#include "DatabaseScript.h"

namespace {

// The fixed catalogues, written into empty tables.
const QStringList& CatalogueStatements()
{
    static const QStringList statements {
        QStringLiteral("INSERT INTO TypeTable (Type, Name) VALUES "
                       "(1, '📄 元ファイル名'), "
                       "(2, '𝗔 文字列'), "
                       "(3, '📅 日付時刻'), "
                       "(4, '𝟭 数値'), "
                       "(5, '𝟭 数値+1');"),
        QStringLiteral("INSERT INTO TemplateTable (tId, Sort, Name, Type, Format) VALUES "
                       "(1, 1, '元ファイル名', 1, '%s'), "
                       "(2, 2, '文字列', 2, '%s'), "
                       "(3, 3, '数値(可変長)', 4, '%d'), "
                       "(4, 4, '数値2桁(00～99)', 4, '%.2d'), "
                       "(5, 5, '数値3桁(000～999)', 4, '%.3d'), "
                       "(6, 6, '西暦年月日8桁', 3, 'yyyymmdd'), "
                       "(7, 7, '西暦年', 3, 'yyyy'), "
                       "(8, 8, '西暦年略', 3, 'yy'), "
                       "(9, 9, '月2桁(01～12)', 3, 'mm'), "
                       "(10, 10, '日2桁(01～31)', 3, 'dd'), "
                       "(11, 11, '時2桁(00～23)', 3, 'hh'), "
                       "(12, 12, '分2桁(00～59)', 3, 'nn'), "
                       "(13, 13, '秒2桁(00～59)', 3, 'ss'), "
                       "(14, 14, '元号', 3, 'gg'), "
                       "(15, 15, '元号年', 3, 'E'), "
                       "(16, 16, '月(1～12)', 3, 'm'), "
                       "(17, 17, '日(1～31)', 3, 'd'), "
                       "(18, 18, '時(0～23)', 3, 'h'), "
                       "(19, 19, '分(0～59)', 3, 'n'), "
                       "(20, 20, '秒(0～59)', 3, 's'), "
                       "(21, 21, '16進1桁(0～F)', 4, '%.1x'), "
                       "(22, 22, '16進2桁(00～FF)', 4, '%.2x'), "
                       "(23, 23, '16進3桁(000～FFF)', 4, '%.3x');"),
    };
    return statements;
}

} // namespace

const QStringList& DatabaseInitializeStatements()
{
    static const QStringList statements = QStringList {
        QStringLiteral("DROP TRIGGER IF EXISTS VariablesTable_INSERT_Sort;"),
        QStringLiteral("DROP TRIGGER IF EXISTS RenamesTable_INSERT_Sort;"),
        // Children before parents, so the foreign-key checks pass.
        QStringLiteral("DROP TABLE IF EXISTS ExtensionsTable;"),
        QStringLiteral("DROP TABLE IF EXISTS PatternsTable;"),
        QStringLiteral("DROP TABLE IF EXISTS RenamesTable;"),
        QStringLiteral("DROP TABLE IF EXISTS VariablesTable;"),
        QStringLiteral("DROP TABLE IF EXISTS TemplateTable;"),
        QStringLiteral("DROP TABLE IF EXISTS TypeTable;"),
        QStringLiteral("CREATE TABLE TypeTable ("
                       "Type INTEGER NOT NULL UNIQUE PRIMARY KEY AUTOINCREMENT, "
                       "Name TEXT NOT NULL);"),
        QStringLiteral("CREATE TABLE TemplateTable ("
                       "tId INTEGER NOT NULL UNIQUE PRIMARY KEY AUTOINCREMENT, "
                       "Sort INTEGER, "
                       "Name TEXT, "
                       "Type INTEGER REFERENCES TypeTable(Type), "
                       "Format TEXT);"),
        QStringLiteral("CREATE TABLE VariablesTable ("
                       "vId INTEGER NOT NULL UNIQUE PRIMARY KEY AUTOINCREMENT, "
                       "Sort INTEGER, "
                       "Name TEXT, "
                       "Type INTEGER REFERENCES TypeTable(Type), "
                       "Data TEXT);"),
        QStringLiteral("CREATE TABLE RenamesTable ("
                       "rId INTEGER NOT NULL UNIQUE PRIMARY KEY AUTOINCREMENT, "
                       "Sort INTEGER, "
                       "Name TEXT NOT NULL);"),
        QStringLiteral("CREATE TABLE PatternsTable ("
                       "rId INTEGER REFERENCES RenamesTable(rId), "
                       "Sort INTEGER, "
                       "tId INTEGER, "
                       "Data TEXT, "
                       "vId INTEGER);"),
        // What a pattern does with the extension, for the patterns that do not keep it; the row
        // goes with its pattern.
        QStringLiteral("CREATE TABLE ExtensionsTable ("
                       "rId INTEGER NOT NULL UNIQUE PRIMARY KEY REFERENCES RenamesTable(rId) ON DELETE CASCADE, "
                       "Mode INTEGER NOT NULL, "
                       "Data TEXT);"),
        // Composition looks up the parts of one pattern for every sample it draws.
        QStringLiteral("CREATE INDEX PatternsTable_rId_Sort ON PatternsTable (rId, Sort);"),
    } + CatalogueStatements() + QStringList {
        QStringLiteral("CREATE TRIGGER VariablesTable_INSERT_Sort AFTER INSERT ON VariablesTable "
                       "FOR EACH ROW WHEN NEW.Sort IS NULL BEGIN "
                       "UPDATE VariablesTable SET Sort = NEW.vId WHERE rowid = NEW.rowid; "
                       "END;"),
        QStringLiteral("CREATE TRIGGER RenamesTable_INSERT_Sort AFTER INSERT ON RenamesTable "
                       "FOR EACH ROW WHEN NEW.Sort IS NULL BEGIN "
                       "UPDATE RenamesTable SET Sort = NEW.rId WHERE rowid = NEW.rowid; "
                       "END;"),
    };
    return statements;
}

const QStringList& DatabaseResetStatements()
{
    static const QStringList statements = QStringList {
        // Children before parents, so the foreign-key checks pass.
        QStringLiteral("DELETE FROM ExtensionsTable;"),
        QStringLiteral("DELETE FROM PatternsTable;"),
        QStringLiteral("DELETE FROM RenamesTable;"),
        QStringLiteral("DELETE FROM VariablesTable;"),
        QStringLiteral("DELETE FROM TemplateTable;"),
        QStringLiteral("DELETE FROM TypeTable;"),
        // The id counters of every table start again from nothing, as in a new database.
        QStringLiteral("DELETE FROM sqlite_sequence;"),
    } + CatalogueStatements();
    return statements;
}
