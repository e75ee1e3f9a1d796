#pragma once

#include <QSqlDatabase>
#include <QVariant>
#include <set>
#include <vector>

// The project's rows as they stand at one moment: every variable, pattern and part with its
// ids, its order and its links, and where the id counters of variables and patterns stand.
// An undo step of the window keeps the snapshot before a change and the one after it; putting
// one back gives exactly those rows again, and the next new pattern the same id as then.
class TProjectSnapshot
{
public:
    static TProjectSnapshot Take(const QSqlDatabase& database);
    // Replaces the project's rows with the snapshot's in one transaction: on a failure nothing
    // changes and it goes on to the caller. The caller refreshes the lists and marks the
    // store modified.
    void Restore(const QSqlDatabase& database) const;

    std::set<int> PatternIds() const { return Ids(m_renames); }
    std::set<int> VariableIds() const { return Ids(m_variables); }
    bool SamePatternsAs(const TProjectSnapshot& other) const;
    bool operator==(const TProjectSnapshot& other) const;
    bool operator!=(const TProjectSnapshot& other) const { return !(*this == other); }

    // How many rows the connection has changed since it opened, whoever changed them: while it
    // stands still, no snapshot need be taken to know that nothing changed.
    static qint64 ChangeCount(const QSqlDatabase& database);

private:
    // One list of values per column, in the order of the table's columns.
    using TColumns = std::vector<QVariantList>;
    static std::set<int> Ids(const TColumns& table);

    TColumns m_variables;
    TColumns m_renames;
    TColumns m_parts;
    TColumns m_sequences;
};
