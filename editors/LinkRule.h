#pragma once

#include "TypeCodes.h"

#include <QtGlobal>

// Whether a variable of VariableType may be linked to a part whose type is now PartType: the
// same type, or a counter in the place of a number. A part linked to a counter has type 5
// and so takes only counters until it is unlinked; a source-name part takes nothing, since
// no variable has type 1.
inline bool LinkRuleHolds(qint64 VariableType, qint64 PartType)
{
    return VariableType == PartType || (PartType == TypeCodes::Number && VariableType == TypeCodes::Counter);
}
