#pragma once

#include "PatternTable.h"

// How a part row changes when it is made from a template, linked to a variable or unlinked.

// A new part from a template, with the value a new part of its type starts with: "サンプル"
// for a text, "1" for a number, nothing for a date-time (the time of the rename) and for
// the source name.
TPatternRow PartFromTemplate(qint64 tId, const QString& Name, qint64 Type, const QString& TypeName,
                             const QString& Format);

// Links part to the variable when the link rule allows: the part takes the variable's type,
// type name, name and a copy of its value; template and format stay. False, and nothing
// changed, when the rule refuses.
bool LinkVariable(TPatternRow& part, qint64 vId, const QString& Name, qint64 Type, const QString& TypeName,
                  const QString& Data);

// Drops the link and keeps the copied value as the part's own. A counter becomes a number
// again, with the number's name spelled as the editor shows it.
void UnlinkVariable(TPatternRow& part);

// The type name an unlinked counter part shows until the pattern is opened again.
inline const QString UnlinkedCounterTypeName = QStringLiteral("📈 数値");
