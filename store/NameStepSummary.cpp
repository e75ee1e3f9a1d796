// The short lines that name steps in the editors and their lists.
#include "NameSteps.h"

#include <QStringList>

namespace {

QString CharactersName(TNameStep::TCharacters characters)
{
    switch (characters) {
    case TNameStep::TCharacters::Upper:
        return QStringLiteral("大文字");
    case TNameStep::TCharacters::Lower:
        return QStringLiteral("小文字");
    case TNameStep::TCharacters::WordCapitals:
        return QStringLiteral("単語の先頭を大文字");
    case TNameStep::TCharacters::HalfWidthAscii:
        return QStringLiteral("英数字と記号を半角に");
    case TNameStep::TCharacters::FullWidthKatakana:
        return QStringLiteral("カタカナを全角に");
    case TNameStep::TCharacters::HiraganaToKatakana:
        return QStringLiteral("ひらがなをカタカナに");
    case TNameStep::TCharacters::KatakanaToHiragana:
        return QStringLiteral("カタカナをひらがなに");
    }
    return {};
}

QString CutSummary(const TNameStep& step)
{
    const QString side = step.FromEnd ? QStringLiteral("末尾") : QStringLiteral("先頭");
    if (step.Cut == TNameStep::TCut::Remove)
        return QStringLiteral("%1%2文字を削除").arg(side).arg(step.Count);
    if (step.Position == 1)
        return QStringLiteral("%1%2文字").arg(side).arg(step.Count);
    return QStringLiteral("%1から%2文字目の%3文字").arg(side).arg(step.Position).arg(step.Count);
}

} // namespace

namespace NameSteps {

QString StepSummary(const TNameStep& step)
{
    switch (step.Kind) {
    case TNameStep::TKind::Replace:
        return (step.Regex ? QStringLiteral("置換(正規表現) ") : QStringLiteral("置換 ")) + step.Find + u'→'
            + step.Replacement;
    case TNameStep::TKind::Characters:
        return CharactersName(step.Characters);
    case TNameStep::TKind::Normalize:
        return QStringLiteral("NFC正規化");
    case TNameStep::TKind::Cut:
        return CutSummary(step);
    }
    return {};
}

QString Summary(const TNameSteps& steps)
{
    QStringList lines;
    for (const TNameStep& step : steps)
        lines << StepSummary(step);
    return lines.join(QStringLiteral(" / "));
}

} // namespace NameSteps
