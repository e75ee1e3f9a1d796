#pragma once

#include "ExtensionOption.h"
#include "PatternTable.h"

#include <QFontMetrics>
#include <QString>

class TDataBase;

// The sample line of the pattern editor: the name the working table would give the current
// source item, and where the current part's piece of it stands.
struct TPartialSample
{
    QString Text;
    int MarkerLeft = 0; // from the left edge of the text
    int MarkerWidth = 0; // 0 without a current part or for an empty piece
};

// What one part contributes to a name. A value the part cannot hold (only a damaged project
// file brings one) shows the reason in its place, so that drawing never raises an error.
QString PartPiece(const TDataBase& store, const TPatternRow& part);

// The pieces of all rows in order, then the extension of the store's source name as the
// extension option makes it; the marker lies behind the current row's piece, measured with
// metrics.
TPartialSample ComposePartialSample(const TDataBase& store, const TPatternTable& table, const QFontMetrics& metrics,
                                    const TExtensionOption& extension = {});
