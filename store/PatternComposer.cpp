#include "PatternComposer.h"

#include "FormatText.h"
#include "NameStepApply.h"
#include "PathPieces.h"
#include "ValueText.h"

namespace {

constexpr int SourceNameType = 1;
constexpr int DateTimeType = 3;
constexpr int CounterType = 5;

} // namespace

TPatternComposer::TPatternComposer(TDataBase& store, int rId, const QDateTime& moment)
    : m_moment(moment)
{
    for (const TDataBase::TPatternPart& part : store.ReadPatternParts(rId)) {
        if (part.Type == SourceNameType) {
            TPiece piece {TPiece::TKind::SourceName};
            // Read now, so that steps that cannot be read fail where the first name would.
            if (!part.Data.isEmpty()) {
                piece.Steps = NameSteps::Compiled(part.Data);
                if (piece.Steps->IsEmpty())
                    piece.Steps.reset();
            }
            m_pieces.push_back(std::move(piece));
        } else if (part.Type == CounterType && part.vId != 0) {
            // Read now, so that a format that does not fit fails where the first name would.
            m_pieces.push_back({TPiece::TKind::Counter,
                                {},
                                ValueText::ReadInteger(part.Data),
                                FormatText::TNumberFormat(part.Format)});
        } else if (part.Type == DateTimeType && ValueText::IsItemDate(part.Data)) {
            m_pieces.push_back(
                {TPiece::TKind::ItemDate, {}, 0, {}, part.Data, FormatText::TDateTimeFormat(part.Format)});
        } else {
            const QString text = TDataBase::ComposePart(part.Type, part.Format, part.Data, {}, moment, m_sourceDates);
            if (!m_pieces.empty() && m_pieces.back().Kind == TPiece::TKind::Text)
                m_pieces.back().Text += text;
            else
                m_pieces.push_back({TPiece::TKind::Text, text});
        }
    }
    for (const TPiece& piece : m_pieces)
        m_textSize += piece.Text.size();
    m_counters = store.ReadPatternCounters(rId);
    m_extension = store.ReadExtensionOption(rId);
}

QString TPatternComposer::Compose(const QString& sourcePath, quint32 step) const
{
    // The source's name is split once for all its pieces, and only measured: a name holds no
    // folder separator, so its extension is the path's.
    const QStringView sourceName = QStringView(sourcePath).right(PathPieces::NameSize(sourcePath));
    const qsizetype extensionSize = PathPieces::ExtensionSize(sourceName);
    const QStringView baseName = sourceName.chopped(extensionSize);
    QString name;
    name.reserve(m_textSize + sourceName.size() + 16);
    for (const TPiece& piece : m_pieces) {
        switch (piece.Kind) {
        case TPiece::TKind::Text:
            name += piece.Text;
            break;
        case TPiece::TKind::SourceName:
            if (piece.Steps)
                name += piece.Steps->Apply(baseName.toString());
            else
                name += baseName;
            break;
        case TPiece::TKind::Counter:
            piece.Number.AppendTo(name, TDataBase::CounterAdvanced(piece.Start, step));
            break;
        case TPiece::TKind::ItemDate:
            piece.Date.AppendTo(name, m_sourceDates.DateFor(piece.Data, sourcePath, m_moment));
            break;
        }
    }
    if (m_extension.IsKeep())
        return name += sourceName.right(extensionSize);
    return name += ExtensionOptions::Applied(m_extension, sourceName.right(extensionSize).toString(), sourcePath);
}
