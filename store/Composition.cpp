// Composing names from patterns.
#include "Clock.h"
#include "ExtensionOption.h"
#include "FormatText.h"
#include "NameStepApply.h"
#include "PathPieces.h"
#include "SqlExec.h"
#include "StandingQueries.h"
#include "UnitData.h"
#include "ValueText.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

// A prepared query kept for the next composition is finished on every way out.
struct FinishOnExit
{
    QSqlQuery& query;
    ~FinishOnExit() { query.finish(); }
};

} // namespace

QString TDataBase::ComposePart(int TypeCode, const QString& FormatStr, const QString& Data,
                               const QString& sourceFileName, const QDateTime& dateTime, TSourceDates& sourceDates)
{
    switch (TypeCode) {
    case 1:
        // The steps of the part, if it has any, change the name the item already has.
        return NameSteps::ApplyStored(Data, PathPieces::NameWithoutExtension(sourceFileName));
    case 2:
        return FormatText::FormatText(FormatStr, Data);
    case 3:
        if (ValueText::IsItemDate(Data))
            return FormatText::FormatDateTime(FormatStr, sourceDates.DateFor(Data, sourceFileName, dateTime));
        return FormatText::FormatDateTime(FormatStr, Data.isEmpty() ? dateTime : ValueText::ReadDateTime(Data));
    case 4:
    case 5:
        return FormatText::FormatNumber(FormatStr, ValueText::ReadInteger(Data));
    default:
        return Data;
    }
}

QString TDataBase::StringFromType(int TypeCode, const QString& FormatStr, const QString& Data) const
{
    return ComposePart(TypeCode, FormatStr, Data, SourceFileName, DateTime, m_sourceDates);
}

std::vector<TDataBase::TPatternPart> TDataBase::ReadPatternParts(int rId)
{
    std::vector<TPatternPart> parts;
    m_patterns.bindValue(QStringLiteral(":rId"), rId);
    ExecOrThrow(m_patterns);
    const FinishOnExit finish {m_patterns};
    while (m_patterns.next()) {
        parts.push_back({m_patterns.value(0).toInt(), m_patterns.value(1).toString(), m_patterns.value(2).toString(),
                         m_patterns.value(3).toInt()});
    }
    return parts;
}

QString TDataBase::ReadPatternName(int rId)
{
    QSqlQuery query(Connection());
    query.prepare(QStringLiteral("SELECT Name FROM RenamesTable WHERE rId = :rId"));
    query.bindValue(QStringLiteral(":rId"), rId);
    ExecOrThrow(query);
    return query.next() ? query.value(0).toString() : QString();
}

QString TDataBase::GetPatternSample(int rId)
{
    QString result;
    for (const TPatternPart& part : ReadPatternParts(rId))
        result += StringFromType(part.Type, part.Format, part.Data);
    return result
        + ExtensionOptions::Applied(ReadExtensionOption(rId), PathPieces::Extension(SourceFileName), SourceFileName);
}

TExtensionOption TDataBase::ReadExtensionOption(int rId)
{
    m_patternExtension.bindValue(QStringLiteral(":rId"), rId);
    ExecOrThrow(m_patternExtension);
    const FinishOnExit finish {m_patternExtension};
    if (!m_patternExtension.next())
        return {};
    return ExtensionOptions::FromStored(m_patternExtension.value(0).toInt(), m_patternExtension.value(1).toString());
}

std::vector<TDataBase::TCounterValue> TDataBase::ReadPatternCounters(int rId)
{
    std::vector<TCounterValue> counters;
    m_patternCounters.bindValue(QStringLiteral(":rId"), rId);
    ExecOrThrow(m_patternCounters);
    // An open SELECT would lock the table the updates write.
    const FinishOnExit finish {m_patternCounters};
    while (m_patternCounters.next()) {
        const int vId = m_patternCounters.value(0).toInt();
        // A counter linked twice stands at one value and advances once.
        if (std::none_of(counters.begin(), counters.end(), [vId](const TCounterValue& c) { return c.vId == vId; }))
            counters.push_back({vId, ValueText::ReadInteger(m_patternCounters.value(1).toString())});
    }
    return counters;
}

qint32 TDataBase::CounterAdvanced(qint32 value, quint32 steps)
{
    return static_cast<qint32>(static_cast<quint32>(value) + steps);
}

void TDataBase::AdvanceCounters(const std::vector<TCounterValue>& counters, quint32 steps)
{
    if (steps == 0)
        return;
    std::vector<TCounterValue> advanced = counters;
    for (TCounterValue& counter : advanced)
        counter.Value = CounterAdvanced(counter.Value, steps);
    WriteCounters(advanced);
}

void TDataBase::WriteCounters(const std::vector<TCounterValue>& counters)
{
    for (const TCounterValue& counter : counters) {
        m_advanceCounter.bindValue(QStringLiteral(":Data"), counter.Value);
        m_advanceCounter.bindValue(QStringLiteral(":vId"), counter.vId);
        ExecOrThrow(m_advanceCounter);
        Modified = true;
    }
}

QString TDataBase::GetPattern(int rId)
{
    DateTime = Clock::Now();
    const QString result = GetPatternSample(rId);
    // Every counter is read before the first write.
    AdvanceCounters(ReadPatternCounters(rId), 1);
    return result;
}
