#include "CharacterForms.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace {

// U+FF66 to U+FF9D in order: ｦ to ﾝ.
const char16_t FullWidthKana[] = u"ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマ"
                                 u"ミムメモヤユヨラリルレロワン";
// U+FF61 to U+FF65: ｡｢｣､･
const char16_t FullWidthSigns[] = u"。「」、・";

constexpr char16_t HalfVoicedMark = 0xFF9E;
constexpr char16_t HalfSemiVoicedMark = 0xFF9F;

bool IsRegionalIndicator(const QString& text, qsizetype start, qsizetype end)
{
    if (end - start != 2 || !text[start].isHighSurrogate())
        return false;
    const char32_t code = QChar::surrogateToUcs4(text[start], text[start + 1]);
    return code >= 0x1F1E6 && code <= 0x1F1FF;
}

// A mark after a kana: the joined kana when Unicode has one, else the full-width spacing mark.
void JoinMark(QString& result, char16_t halfMark)
{
    const char16_t combining = halfMark == HalfVoicedMark ? 0x3099 : 0x309A;
    if (!result.isEmpty()) {
        const QString joined = (QString(result.back()) + QChar(combining)).normalized(QString::NormalizationForm_C);
        if (joined.size() == 1) {
            result.back() = joined[0];
            return;
        }
    }
    result += QChar(halfMark == HalfVoicedMark ? char16_t(0x309B) : char16_t(0x309C));
}

} // namespace

namespace CharacterForms {

QString HalfWidthAscii(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E)
            c = QChar(c.unicode() - 0xFEE0);
        else if (c.unicode() == 0x3000)
            c = u' ';
    }
    return result;
}

QString FullWidthKatakana(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code >= 0xFF61 && code <= 0xFF65)
            result += QChar(FullWidthSigns[code - 0xFF61]);
        else if (code >= 0xFF66 && code <= 0xFF9D)
            result += QChar(FullWidthKana[code - 0xFF66]);
        else if (code == HalfVoicedMark || code == HalfSemiVoicedMark)
            JoinMark(result, code);
        else
            result += c;
    }
    return result;
}

QString HiraganaToKatakana(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t code = c.unicode();
        if ((code >= 0x3041 && code <= 0x3096) || code == 0x309D || code == 0x309E)
            c = QChar(code + 0x60);
    }
    return result;
}

QString KatakanaToHiragana(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        const char16_t code = c.unicode();
        if ((code >= 0x30A1 && code <= 0x30F6) || code == 0x30FD || code == 0x30FE)
            c = QChar(code - 0x60);
    }
    return result;
}

QString WordCapitals(const QString& text)
{
    QString result;
    result.reserve(text.size());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    qsizetype start = 0;
    while (words.toNextBoundary() != -1) {
        const qsizetype end = words.position();
        const QStringView piece = QStringView(text).mid(start, end - start);
        const qsizetype first = piece.size() > 1 && piece[0].isHighSurrogate() ? 2 : 1;
        if (piece.isEmpty() || !QChar::isLetter(piece.left(first).toUcs4().value(0))) {
            result += piece;
        } else {
            result += piece.left(first).toString().toUpper();
            result += piece.mid(first);
        }
        start = end;
    }
    return result;
}

std::vector<qsizetype> CharacterEnds(const QString& text)
{
    std::vector<qsizetype> ends;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Qt 6.4 splits a flag (a pair of regional indicators) that follows an emoji sequence:
    // two lone indicators in a row are joined again, as pairs.
    bool loneIndicatorOpen = false;
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype end = graphemes.position();
        const bool lone = IsRegionalIndicator(text, start, end);
        if (lone && loneIndicatorOpen) {
            ends.back() = end;
            loneIndicatorOpen = false;
        } else {
            ends.push_back(end);
            loneIndicatorOpen = lone;
        }
        start = end;
    }
    return ends;
}

} // namespace CharacterForms
