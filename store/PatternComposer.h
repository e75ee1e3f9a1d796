#pragma once

#include "FormatText.h"
#include "NameStepApply.h"
#include "UnitData.h"

#include <QDateTime>
#include <QString>
#include <vector>

// One pattern read from the store once, composing the names of many items at one moment. The
// parts that are the same for every item are composed once; per item only its own name, its
// own dates and the counters are.
class TPatternComposer
{
public:
    // Reads pattern rId and the counters it links. A part that cannot be composed throws here,
    // as composing the first item would.
    TPatternComposer(TDataBase& store, int rId, const QDateTime& moment);

    // The name of the item at sourcePath (its extension included) with every counter advanced
    // `step` times from where it stands now.
    QString Compose(const QString& sourcePath, quint32 step) const;

    // The linked counters as they stood when the pattern was read.
    const std::vector<TDataBase::TCounterValue>& Counters() const { return m_counters; }

private:
    struct TPiece
    {
        enum class TKind
        {
            Text,
            SourceName,
            Counter,
            ItemDate,
        };
        TKind Kind = TKind::Text;
        // The composed text of a Text piece.
        QString Text = {};
        // The counter's value before the batch, and its format.
        qint32 Start = 0;
        FormatText::TNumberFormat Number = {};
        // Which of the item's dates an ItemDate piece shows ("撮影日時" or "更新日時"), and its format.
        QString Data = {};
        FormatText::TDateTimeFormat Date = {};
        // The steps of a SourceName piece; none when it gives the name as it is.
        std::shared_ptr<const NameSteps::TCompiledSteps> Steps = {};
    };

    std::vector<TPiece> m_pieces;
    // The length of the text the pieces hold, to make room for a name at once.
    qsizetype m_textSize = 0;
    std::vector<TDataBase::TCounterValue> m_counters;
    TExtensionOption m_extension;
    QDateTime m_moment;
    // The dates of the item composed last: its pieces share one read.
    mutable TSourceDates m_sourceDates;
};
