#pragma once

#include <QStringList>

// The statements that empty the database and build the schema and the fixed catalogues,
// in the order they run (one transaction, one statement per execution).
const QStringList& DatabaseInitializeStatements();
