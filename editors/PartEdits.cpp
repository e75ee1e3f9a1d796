#include "PartEdits.h"

#include "LinkRule.h"
#include "TypeCodes.h"

TPatternRow PartFromTemplate(qint64 tId, const QString& Name, qint64 Type, const QString& TypeName,
                             const QString& Format)
{
    TPatternRow part;
    part.tId = tId;
    part.Type = Type;
    part.tName = Name;
    part.TypeName = TypeName;
    part.Format = Format;
    if (Type == TypeCodes::Text)
        part.Data = QStringLiteral("サンプル");
    else if (Type == TypeCodes::Number)
        part.Data = QStringLiteral("1");
    return part;
}

bool LinkVariable(TPatternRow& part, qint64 vId, const QString& Name, qint64 Type, const QString& TypeName,
                  const QString& Data)
{
    if (!LinkRuleHolds(Type, part.Type))
        return false;
    part.vId = vId;
    part.vName = Name;
    part.Type = Type;
    part.TypeName = TypeName;
    part.Data = Data;
    return true;
}

void UnlinkVariable(TPatternRow& part)
{
    part.vId = 0;
    part.vName.clear();
    if (part.Type == TypeCodes::Counter) {
        part.Type = TypeCodes::Number;
        part.TypeName = UnlinkedCounterTypeName;
    }
}
