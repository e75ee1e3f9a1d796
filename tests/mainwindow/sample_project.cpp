// Not a test and never installed: writes a small project with a few patterns and variables,
// for the main window's screenshot and the end-to-end drag script.
#include "UnitData.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: tarvolin_sample_project OUTPUT.tvx\n", stderr);
        return 2;
    }
    TDataBase store;
    QSqlQuery query(store.Connection());
    const char* statements[] = {
        "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('連番', 5, '1')",
        "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('撮影日', 3, '2024/07/12 9:05:00')",
        "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('撮影者', 2, 'tarvolin')",
        "INSERT INTO VariablesTable (Name, Type, Data) VALUES ('版', 4, '3')",
        "INSERT INTO RenamesTable (Name) VALUES ('連番付き')",
        "INSERT INTO RenamesTable (Name) VALUES ('撮影日_元の名前')",
        "INSERT INTO RenamesTable (Name) VALUES ('令和表記')",
        // 連番付き: the source name, "_", the counter in three digits.
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 1, 1, NULL, 0)",
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 2, 2, '_', 0)",
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (1, 3, 5, NULL, 1)",
        // 撮影日_元の名前: the shooting date as yyyymmdd, "_", the source name.
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 1, 6, NULL, 2)",
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 2, 2, '_', 0)",
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (2, 3, 1, NULL, 0)",
        // 令和表記: era name and year of the run-time date, "年_", the source name.
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (3, 1, 14, '', 0)",
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (3, 2, 15, '', 0)",
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (3, 3, 2, '年_', 0)",
        "INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (3, 4, 1, NULL, 0)",
    };
    for (const char* statement : statements) {
        if (!query.exec(QString::fromUtf8(statement))) {
            std::fprintf(stderr, "tarvolin_sample_project: %s failed\n", statement);
            return 1;
        }
    }
    store.SaveToFile(QString::fromLocal8Bit(argv[1]));
    return 0;
}
