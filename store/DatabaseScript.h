#pragma once

#include <QStringList>

// The statements that empty the database and build the schema and the fixed catalogues,
// in the order they run (one transaction, one statement per execution).
const QStringList& DatabaseInitializeStatements();

// The statements that return a database those statements built, its schema unchanged since,
// to the state they give: every table emptied, the id counters restarted and the catalogues
// written anew. The schema stays, so SQLite need not read it again.
const QStringList& DatabaseResetStatements();
