// Composing names from patterns.
#include "Clock.h"
#include "FormatText.h"
#include "PathPieces.h"
#include "SqlExec.h"
#include "StandingQueries.h"
#include "UnitData.h"
#include "ValueText.h"

#include <vector>

namespace {

// A prepared query kept for the next composition is finished on every way out.
struct FinishOnExit
{
    QSqlQuery& query;
    ~FinishOnExit() { query.finish(); }
};

} // namespace

QString TDataBase::StringFromType(int TypeCode, const QString& FormatStr, const QString& Data) const
{
    switch (TypeCode) {
    case 1:
        return PathPieces::NameWithoutExtension(SourceFileName);
    case 2:
        return FormatText::FormatText(FormatStr, Data);
    case 3:
        if (ValueText::IsItemDate(Data))
            return FormatText::FormatDateTime(FormatStr, m_sourceDates.DateFor(Data, SourceFileName, DateTime));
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
    const FinishOnExit finish {m_patterns};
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
        m_patternCounters.bindValue(QStringLiteral(":rId"), rId);
        ExecOrThrow(m_patternCounters);
        // An open SELECT would lock the table the updates write.
        const FinishOnExit finish {m_patternCounters};
        while (m_patternCounters.next()) {
            counters.push_back(
                {m_patternCounters.value(0).toInt(), ValueText::ReadInteger(m_patternCounters.value(1).toString())});
        }
    }
    for (const Counter& counter : counters) {
        // The value is a signed 32-bit integer that wraps past its largest value.
        const auto next = static_cast<qint32>(static_cast<quint32>(counter.value) + 1u);
        m_advanceCounter.bindValue(QStringLiteral(":Data"), next);
        m_advanceCounter.bindValue(QStringLiteral(":vId"), counter.vId);
        ExecOrThrow(m_advanceCounter);
        Modified = true;
    }
    return result;
}
