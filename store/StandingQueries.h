#pragma once

#include <QString>

// The text of the store's standing queries.
namespace StandingQueries {

inline const QString Renames = QStringLiteral("SELECT rId, Name FROM RenamesTable ORDER BY Sort;");

inline const QString Variables = QStringLiteral("SELECT vId, V.Name AS Name, V.Type, T.Name AS TypeName, Data\n"
                                                "FROM VariablesTable AS V\n"
                                                "JOIN TypeTable AS T ON V.Type = T.Type\n"
                                                "ORDER by Sort");

// The effective parts of one pattern: a linked part takes type and value from its variable.
inline const QString Patterns = QStringLiteral("SELECT\n"
                                               "  CASE WHEN P.vId = 0 THEN T.Type ELSE V.Type END AS Type,\n"
                                               "  Format,\n"
                                               "  CASE WHEN P.vId = 0 THEN P.Data ELSE V.Data END AS Data,\n"
                                               "  P.vId\n"
                                               "FROM PatternsTable AS P\n"
                                               "LEFT JOIN TemplateTable AS T ON P.tId = T.tId\n"
                                               "LEFT JOIN VariablesTable AS V ON P.vId = V.vId\n"
                                               "WHERE rId = :rId\n"
                                               "ORDER BY P.Sort");

inline const QString Templates = QStringLiteral("SELECT tId, T.Name, T.Type, TT.Name AS TypeName, Format\n"
                                                "FROM TemplateTable AS T\n"
                                                "LEFT JOIN TypeTable AS TT ON TT.Type = T.Type\n"
                                                "ORDER by Sort");

// The counters a pattern uses, one row per linked part.
inline const QString PatternCounters = QStringLiteral("  SELECT P.vId, V.Data\n"
                                                      "  FROM PatternsTable AS P\n"
                                                      "  LEFT JOIN VariablesTable AS V ON P.vId = V.vId\n"
                                                      "  WHERE rId = :rId AND V.Type = 5");

// What one pattern does with the extension; no row when it keeps it.
inline const QString PatternExtension = QStringLiteral("SELECT Mode, Data FROM ExtensionsTable WHERE rId = :rId");

inline const QString AdvanceCounter = QStringLiteral("UPDATE VariablesTable SET Data = :Data WHERE vId = :vId");

} // namespace StandingQueries
