#pragma once

#include <QStringList>

// The statements that empty the database and build the schema and the fixed catalogues,
// in the order they run (one statement per execution; the caller runs them as one transaction).
const QStringList& DatabaseInitializeStatements();

// The statements that return a database those statements built, its schema unchanged since,
// to the state they give: every table emptied, the id counters restarted and the catalogues
// written anew. The schema stays, so SQLite need not read it again. One transaction, as above.
const QStringList& DatabaseResetStatements();
