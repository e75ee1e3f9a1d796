#pragma once

// The names a table document's columns carry for their types, shared by its writer and reader.
#include <QString>

namespace TableDocumentNames {

inline const QString Int32Name = QStringLiteral("Int32");
inline const QString WideMemoName = QStringLiteral("WideMemo");
inline const QString TrueText = QStringLiteral("True");

} // namespace TableDocumentNames
