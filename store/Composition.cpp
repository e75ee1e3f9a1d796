// Composing names from patterns.
#include "Clock.h"
#include "FormatText.h"
#include "PathPieces.h"
#include "SqlExec.h"
#include "StandingQueries.h"
#include "UnitData.h"
#include "ValueText.h"

#include <vector>

QString TDataBase::StringFromType(int TypeCode, const QString& FormatStr, const QString& Data) const
{
    switch (TypeCode) {
    case 1:
        return PathPieces::NameWithoutExtension(SourceFileName);
    case 2:
        return FormatText::FormatText(FormatStr, Data);
    case 3:
        return FormatText::FormatDateTime(FormatStr, Data.isEmpty() ? DateTime : ValueText::ReadDateTime(Data));
    case 4:
    case 5:
        return FormatText::FormatNumber(FormatStr, ValueText::ReadInteger(Data));
    default:
        return Data;
    }
}

QString TDataBase::GetPatternSample(int rId)
{
    QString result;
    m_patterns.bindValue(QStringLiteral(":rId"), rId);
    ExecOrThrow(m_patterns);
    // The query is finished on every way out, also when a value cannot be read.
    struct Finish
    {
        QSqlQuery& query;
        ~Finish() { query.finish(); }
    } finish {m_patterns};
    while (m_patterns.next()) {
        const int type = m_patterns.value(0).toInt();
        result += StringFromType(type, m_patterns.value(1).toString(), m_patterns.value(2).toString());
    }
    return result + PathPieces::Extension(SourceFileName);
}

QString TDataBase::GetPattern(int rId)
{
    DateTime = Clock::Now();
    const QString result = GetPatternSample(rId);

    // Every counter is read before the first write: a counter linked twice advances once.
    struct Counter
    {
        int vId;
        qint32 value;
    };
    std::vector<Counter> counters;
    {
        QSqlQuery select(Connection());
        select.prepare(StandingQueries::PatternCounters);
        select.bindValue(QStringLiteral(":rId"), rId);
        ExecOrThrow(select);
        while (select.next())
            counters.push_back({select.value(0).toInt(), ValueText::ReadInteger(select.value(1).toString())});
    }
    QSqlQuery update(Connection());
    update.prepare(StandingQueries::AdvanceCounter);
    for (const Counter& counter : counters) {
        // The value is a signed 32-bit integer that wraps past its largest value.
        const auto next = static_cast<qint32>(static_cast<quint32>(counter.value) + 1u);
        update.bindValue(QStringLiteral(":Data"), next);
        update.bindValue(QStringLiteral(":vId"), counter.vId);
        ExecOrThrow(update);
        Modified = true;
    }
    return result;
}
