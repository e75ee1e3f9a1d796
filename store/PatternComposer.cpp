#include "PatternComposer.h"

#include "FormatText.h"
#include "PathPieces.h"
#include "ValueText.h"

namespace {

constexpr int SourceNameType = 1;
constexpr int CounterType = 5;

} // namespace

TPatternComposer::TPatternComposer(TDataBase& store, int rId, const QDateTime& moment)
{
    for (const TDataBase::TPatternPart& part : store.ReadPatternParts(rId)) {
        if (part.Type == SourceNameType) {
            m_pieces.push_back({TPiece::TKind::SourceName, {}, 0});
        } else if (part.Type == CounterType && part.vId != 0) {
            const qint32 start = ValueText::ReadInteger(part.Data);
            // Composed once now so that a format that does not fit fails where the first name would.
            FormatText::FormatNumber(part.Format, start);
            m_pieces.push_back({TPiece::TKind::Counter, part.Format, start});
        } else {
            const QString text = TDataBase::ComposePart(part.Type, part.Format, part.Data, {}, moment);
            if (!m_pieces.empty() && m_pieces.back().Kind == TPiece::TKind::Text)
                m_pieces.back().Text += text;
            else
                m_pieces.push_back({TPiece::TKind::Text, text, 0});
        }
    }
    m_counters = store.ReadPatternCounters(rId);
}

QString TPatternComposer::Compose(const QString& sourcePath, quint32 step) const
{
    QString name;
    for (const TPiece& piece : m_pieces) {
        switch (piece.Kind) {
        case TPiece::TKind::Text:
            name += piece.Text;
            break;
        case TPiece::TKind::SourceName:
            name += PathPieces::NameWithoutExtension(sourcePath);
            break;
        case TPiece::TKind::Counter:
            name += FormatText::FormatNumber(piece.Text, TDataBase::CounterAdvanced(piece.Start, step));
            break;
        }
    }
    return name + PathPieces::Extension(sourcePath);
}
