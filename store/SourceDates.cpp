#include "SourceDates.h"

#include "UnitData.h"
#include "ValueText.h"

QDateTime TSourceDates::DateFor(const QString& value, const QString& sourceFileName, const QDateTime& runTime)
{
    if (sourceFileName.isEmpty() || sourceFileName == TDataBase::InitialSourceFileName)
        return runTime;
    if (!m_item || m_item->Path() != sourceFileName || !m_item->IsCurrent())
        m_item.emplace(sourceFileName);
    const QDateTime date = value == ValueText::TakenDateValue ? m_item->Taken() : m_item->Modified();
    return date.isValid() ? date : runTime;
}
