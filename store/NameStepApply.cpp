#include "NameStepApply.h"

#include "CharacterForms.h"

#include <QHash>
#include <algorithm>

namespace {

// PCRE2 takes a lower bound of its match attempts at the start of the pattern.
const QString LimitPrefix = QStringLiteral("(*LIMIT_MATCH=%1)").arg(NameSteps::MatchLimit);

// A few patterns share their steps between repaints; a project rarely holds more step lists.
constexpr qsizetype CacheSize = 256;

// The bound on the name one step makes, checked as the name grows, so that no step builds more
// than a little past it before it stops.
struct TLengthBound
{
    const TNameStep& Step;
    qsizetype Limit;
    // Units the name holds beyond its characters while it is matched (see WithStandIns).
    qsizetype Extra = 0;

    void Check(qsizetype length) const
    {
        if (length > Limit + Extra)
            throw TNameStepError(QStringLiteral("元ファイル名の加工手順「%1」で名前が %2 文字を超えたため中止しました")
                                     .arg(NameSteps::StepSummary(Step))
                                     .arg(Limit));
    }
};

// \0 to \9 stand for the groups and \\ for a backslash; any other character stays as it is.
void AppendExpanded(QString& text, const QString& replacement, const QRegularExpressionMatch& match,
                    const TLengthBound& bound)
{
    if (!replacement.contains(u'\\')) {
        text += replacement;
        return;
    }
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c == u'\\' && i + 1 < replacement.size()) {
            const QChar next = replacement[i + 1];
            if (next >= u'0' && next <= u'9') {
                text += match.capturedView(next.unicode() - u'0');
                bound.Check(text.size());
                ++i;
                continue;
            }
            if (next == u'\\') {
                text += u'\\';
                ++i;
                continue;
            }
        }
        text += c;
    }
}

[[noreturn]] void GaveUp(const QString& find)
{
    throw TNameStepError(QStringLiteral("正規表現 '%1' の照合が上限を超えたため中止しました").arg(find));
}

// Every match in turn, empty ones too, as QString::replace finds them.
QString ReplaceMatches(const TNameStep& step, const QRegularExpression& expression, const QString& name,
                       const TLengthBound& bound)
{
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = expression.globalMatch(name);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        result += QStringView(name).mid(copied, match.capturedStart() - copied);
        AppendExpanded(result, step.Replacement, match, bound);
        bound.Check(result.size());
        copied = match.capturedEnd();
        // An empty match at the end is the last there can be; the iterator still tries once more,
        // past the end, and calls that try invalid as it calls one that gave up.
        if (step.FirstOnly || (match.capturedLength() == 0 && copied == name.size()))
            return result += QStringView(name).mid(copied);
    }
    // A match that gives up ends the iteration as if nothing more matched: only the iterator
    // tells them apart.
    if (!matches.isValid())
        GaveUp(step.Find);
    return result += QStringView(name).mid(copied);
}

// A byte of a name that is not UTF-8 comes as a lone surrogate (SystemPath::FromNative), and
// PCRE2 refuses a subject that holds one. For the match each lone surrogate stands in as a
// character of the last private-use plane, one to one, so that "." takes it as one character and
// groups carry it; the result turns them back. A name that holds such characters itself cannot
// be told apart from its bytes then, and is refused.
constexpr char32_t FirstStandIn = 0x10F800; // stands for the lone surrogate U+D800
constexpr char16_t FirstStandInHigh = 0xDBFE; // the high surrogate of every stand-in

// How many stand-ins a text holds already, and whether it holds a lone surrogate.
qsizetype CountStandIns(QStringView text, bool* loneSurrogates)
{
    qsizetype count = 0;
    *loneSurrogates = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (!unit.isSurrogate())
            continue;
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            if (unit.unicode() >= FirstStandInHigh)
                ++count;
            ++i;
        } else {
            *loneSurrogates = true;
        }
    }
    return count;
}

QString WithStandIns(const QString& name)
{
    QString text;
    text.reserve(name.size() * 2);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar unit = name[i];
        if (unit.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            text += unit;
            text += name[++i];
        } else if (unit.isSurrogate()) {
            const char32_t standIn = FirstStandIn + (unit.unicode() - 0xD800);
            text += QChar(QChar::highSurrogate(standIn));
            text += QChar(QChar::lowSurrogate(standIn));
        } else {
            text += unit;
        }
    }
    return text;
}

QString WithoutStandIns(const QString& text)
{
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.unicode() >= FirstStandInHigh && unit.isHighSurrogate() && i + 1 < text.size()
            && text[i + 1].isLowSurrogate()) {
            name += QChar(char16_t(0xD800 + (QChar::surrogateToUcs4(unit, text[i + 1]) - FirstStandIn)));
            ++i;
        } else {
            name += unit;
        }
    }
    return name;
}

QString ReplaceRegex(const TNameStep& step, const QRegularExpression& expression, const QString& name,
                     const TLengthBound& bound)
{
    bool loneSurrogates = false;
    const qsizetype inName = CountStandIns(name, &loneSurrogates);
    if (!loneSurrogates)
        return ReplaceMatches(step, expression, name, bound);
    bool unused = false;
    if (inName > 0 || CountStandIns(step.Find, &unused) > 0 || CountStandIns(step.Replacement, &unused) > 0)
        throw TNameStepError(QStringLiteral("名前に UTF-8 でないバイトと U+10F800 以降の私用文字が両方あるため、"
                                            "正規表現 '%1' で置換できません")
                                 .arg(step.Find));
    const QString standIns = WithStandIns(name);
    // Each stand-in is two units where its byte was one.
    const TLengthBound wider {bound.Step, bound.Limit, standIns.size() - name.size()};
    return WithoutStandIns(ReplaceMatches(step, expression, standIns, wider));
}

QString ReplacePlain(const TNameStep& step, const QString& name, const TLengthBound& bound)
{
    if (step.Find.isEmpty())
        return name;
    const Qt::CaseSensitivity sensitivity = step.IgnoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString result;
    qsizetype copied = 0;
    for (qsizetype at = name.indexOf(step.Find, 0, sensitivity); at >= 0;
         at = name.indexOf(step.Find, copied, sensitivity)) {
        result += QStringView(name).mid(copied, at - copied);
        result += step.Replacement;
        bound.Check(result.size());
        copied = at + step.Find.size();
        if (step.FirstOnly)
            break;
    }
    return result += QStringView(name).mid(copied);
}

// Runs a conversion on the stretches between lone surrogates (bytes that are not UTF-8), which
// stay as they are: Qt's upper case, for one, turns a lone surrogate into U+FFFD.
template<typename TConvert> QString AroundLoneSurrogates(const QString& name, TConvert convert)
{
    QString result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar unit = name[i];
        if (!unit.isSurrogate())
            continue;
        if (unit.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        result += convert(name.mid(start, i - start));
        result += unit;
        start = i + 1;
    }
    if (start == 0)
        return convert(name);
    return result += convert(name.mid(start));
}

QString ConvertCharacters(TNameStep::TCharacters characters, const QString& name)
{
    switch (characters) {
    case TNameStep::TCharacters::Upper:
        return name.toUpper();
    case TNameStep::TCharacters::Lower:
        return name.toLower();
    case TNameStep::TCharacters::WordCapitals:
        return CharacterForms::WordCapitals(name);
    case TNameStep::TCharacters::HalfWidthAscii:
        return CharacterForms::HalfWidthAscii(name);
    case TNameStep::TCharacters::FullWidthKatakana:
        return CharacterForms::FullWidthKatakana(name);
    case TNameStep::TCharacters::HiraganaToKatakana:
        return CharacterForms::HiraganaToKatakana(name);
    case TNameStep::TCharacters::KatakanaToHiragana:
        return CharacterForms::KatakanaToHiragana(name);
    }
    return name;
}

QString Cut(const TNameStep& step, const QString& name)
{
    const std::vector<qsizetype> ends = CharacterForms::CharacterEnds(name);
    const qsizetype length = qsizetype(ends.size());
    // The characters kept, as indexes first (inclusive) to last (exclusive).
    qsizetype first = 0;
    qsizetype last = length;
    if (step.Cut == TNameStep::TCut::Keep) {
        if (step.FromEnd) {
            last = std::max<qsizetype>(0, length - step.Position + 1);
            first = std::max<qsizetype>(0, last - step.Count);
        } else {
            first = std::min<qsizetype>(length, step.Position - 1);
            last = std::min<qsizetype>(length, first + step.Count);
        }
    } else if (step.FromEnd) {
        last = std::max<qsizetype>(0, length - step.Count);
    } else {
        first = std::min<qsizetype>(length, step.Count);
    }
    const auto offset = [&ends](qsizetype index) { return index == 0 ? 0 : ends[size_t(index - 1)]; };
    return first >= last ? QString() : name.mid(offset(first), offset(last) - offset(first));
}

} // namespace

namespace NameSteps {

QRegularExpression StepExpression(const QString& find, bool ignoreCase)
{
    QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
    if (ignoreCase)
        options |= QRegularExpression::CaseInsensitiveOption;
    return QRegularExpression(LimitPrefix + find, options);
}

QString RegexRefusal(const QString& find)
{
    const QRegularExpression expression = StepExpression(find, false);
    if (expression.isValid())
        return {};
    const qsizetype offset = expression.patternErrorOffset() - LimitPrefix.size();
    return QStringLiteral("%1（%2 文字目）").arg(expression.errorString()).arg(std::max<qsizetype>(offset, 0) + 1);
}

TCompiledSteps::TCompiledSteps(TNameSteps steps)
    : m_steps(std::move(steps))
{
    for (const TNameStep& step : m_steps) {
        if (step.Kind == TNameStep::TKind::Replace && step.Regex) {
            QRegularExpression expression = StepExpression(step.Find, step.IgnoreCase);
            if (!expression.isValid())
                throw TNameStepError(
                    QStringLiteral("正規表現 '%1' は正しくありません: %2").arg(step.Find, RegexRefusal(step.Find)));
            expression.optimize();
            m_expressions.push_back(std::move(expression));
        } else {
            m_expressions.emplace_back();
        }
    }
}

QString TCompiledSteps::Apply(QString name) const
{
    const qsizetype limit = std::max(MaxNameLength, name.size());
    for (size_t i = 0; i < m_steps.size(); ++i) {
        const TNameStep& step = m_steps[i];
        const TLengthBound bound {step, limit};
        switch (step.Kind) {
        case TNameStep::TKind::Replace:
            name = step.Regex ? ReplaceRegex(step, m_expressions[i], name, bound) : ReplacePlain(step, name, bound);
            break;
        case TNameStep::TKind::Characters:
            name = AroundLoneSurrogates(
                name, [&step](const QString& text) { return ConvertCharacters(step.Characters, text); });
            break;
        case TNameStep::TKind::Normalize:
            name = AroundLoneSurrogates(
                name, [](const QString& text) { return text.normalized(QString::NormalizationForm_C); });
            break;
        case TNameStep::TKind::Cut:
            name = Cut(step, name);
            break;
        }
        // Case and normal forms lengthen a name by a few times at most: checked once they are done.
        bound.Check(name.size());
    }
    return name;
}

std::shared_ptr<const TCompiledSteps> Compiled(const QString& data)
{
    // Everything runs on the user-interface thread (the command-line tool has only that one).
    static QHash<QString, std::shared_ptr<const TCompiledSteps>> cache;
    if (const auto found = cache.constFind(data); found != cache.cend())
        return *found;
    auto compiled = std::make_shared<const TCompiledSteps>(Read(data));
    if (cache.size() >= CacheSize)
        cache.clear();
    cache.insert(data, compiled);
    return compiled;
}

QString ApplyStored(const QString& data, const QString& name)
{
    if (data.isEmpty())
        return name;
    return Compiled(data)->Apply(name);
}

} // namespace NameSteps
