#pragma once

#include "ExtensionOption.h"
#include "PatternTable.h"

#include <QSqlDatabase>

// The pattern editor's own statements: reading a stored pattern into a working table and
// writing a working table back.

// The parts of pattern rId in composition order, each with its effective type and value
// (the variable's for a linked part); the first row is current.
TPatternTable LoadPatternTable(const QSqlDatabase& database, int rId);

// The name of pattern rId; empty when there is no such pattern.
QString LoadPatternName(const QSqlDatabase& database, int rId);

// Writes the pattern row and all its parts in one transaction and returns the pattern's rId:
// a new row for rId -1, else the row rId renamed and its parts replaced. The parts are
// numbered 1 to n in working order; a linked part and a source-name part without steps store
// no value. The extension option is written with them. On failure nothing is changed and
// DatabaseError is thrown.
int SavePatternTable(const QSqlDatabase& database, int rId, const QString& Name, const TPatternTable& table,
                     const TExtensionOption& extension = {});
