#include "PartialSample.h"

#include "PathPieces.h"
#include "StoreErrors.h"
#include "SystemPath.h"
#include "UnitData.h"

QString PartPiece(const TDataBase& store, const TPatternRow& part)
{
    try {
        return store.StringFromType(static_cast<int>(part.Type), part.Format, part.Data);
    } catch (const StoreError& error) {
        return error.Message;
    }
}

TPartialSample ComposePartialSample(const TDataBase& store, const TPatternTable& table, const QFontMetrics& metrics,
                                    const TExtensionOption& extension)
{
    TPartialSample sample;
    for (int i = 0; i < table.RowCount(); ++i) {
        const QString piece = SystemPath::ForDisplay(PartPiece(store, table.Row(i)));
        sample.Text += piece;
        if (i == table.CurrentRow())
            sample.MarkerWidth = metrics.horizontalAdvance(piece);
        else if (i < table.CurrentRow())
            sample.MarkerLeft += metrics.horizontalAdvance(piece);
    }
    sample.Text += SystemPath::ForDisplay(
        ExtensionOptions::Applied(extension, PathPieces::Extension(store.SourceFileName), store.SourceFileName));
    return sample;
}
