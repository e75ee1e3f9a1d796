#pragma once

#include "StoreErrors.h"

#include <QString>
#include <QStringList>
#include <vector>

// One step on the name an item already has (its name without the extension). A source-name
// part carries an ordered list of them in its Data; they run in order on the item's name.
struct TNameStep
{
    enum class TKind
    {
        Replace,
        Characters,
        Normalize,
        Cut,
    };
    enum class TCharacters
    {
        Upper,
        Lower,
        WordCapitals,
        HalfWidthAscii,
        FullWidthKatakana,
        HiraganaToKatakana,
        KatakanaToHiragana,
    };
    enum class TCut
    {
        Keep,
        Remove,
    };

    TKind Kind = TKind::Replace;

    // Replace: Find as plain text or as a regular expression; in the replacement of a regular
    // expression \0 to \9 stand for the groups and \\ for a backslash.
    QString Find;
    QString Replacement;
    bool Regex = false;
    bool IgnoreCase = false;
    bool FirstOnly = false;

    TCharacters Characters = TCharacters::Upper;

    // Cut, in characters as a person sees them: Keep takes Count characters from Position
    // (1 for the first), counted from the start or, FromEnd, from the end backwards; Remove
    // takes away Count characters at the start or at the end.
    TCut Cut = TCut::Keep;
    bool FromEnd = false;
    int Position = 1;
    int Count = 1;

    bool operator==(const TNameStep& other) const;
    bool operator!=(const TNameStep& other) const { return !(*this == other); }
};

using TNameSteps = std::vector<TNameStep>;

// Steps that cannot be read or run: a damaged or unknown step, a regular expression that does
// not compile or that gives up on a name, a name grown past the longest the steps may make.
class TNameStepError : public StoreError
{
public:
    using StoreError::StoreError;
};

namespace NameSteps {

// The steps as a part's Data: a version line, then one step a line. No steps give a null text,
// which the part stores as NULL.
QString Write(const TNameSteps& steps);
// Reads what Write writes; a text that does not begin as Write's does has no steps. Throws TNameStepError naming
// what could not be read.
TNameSteps Read(const QString& data);

// The fields of one step as its line holds them, before escaping: the kind first.
QStringList Fields(const TNameStep& step);

// A short line for lists: "置換 IMG_→写真_ / 小文字".
QString Summary(const TNameSteps& steps);
QString StepSummary(const TNameStep& step);

} // namespace NameSteps
