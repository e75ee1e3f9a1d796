#pragma once

#include "UnitData.h"

#include <QSqlQuery>

// Pattern 1, "photo", is "photo_" followed by a counter that starts at 1: every tool the
// rename benchmarks compare gives the files photo_1.jpg ... in the same order.
inline void AddPhotoPattern(TDataBase& store)
{
    QSqlQuery query(store.Connection());
    query.exec(QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'n', 5, '1')"));
    query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (1, 'photo')"));
    query.exec(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES "
                              "(1, 1, 2, 'photo_', 0), (1, 2, 3, NULL, 1)"));
}
