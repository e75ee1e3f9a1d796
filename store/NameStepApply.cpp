#include "NameStepApply.h"

#include "CharacterForms.h"

#include <QHash>
#include <algorithm>

namespace {

// PCRE2 takes a lower bound of its match attempts at the start of the pattern.
const QString LimitPrefix = QStringLiteral("(*LIMIT_MATCH=%1)").arg(NameSteps::MatchLimit);

// A few patterns share their steps between repaints; a project rarely holds more step lists.
constexpr qsizetype CacheSize = 256;

// \0 to \9 stand for the groups and \\ for a backslash; any other character stays as it is.
QString Expanded(const QString& replacement, const QRegularExpressionMatch& match)
{
    if (!replacement.contains(u'\\'))
        return replacement;
    QString text;
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        if (c == u'\\' && i + 1 < replacement.size()) {
            const QChar next = replacement[i + 1];
            if (next >= u'0' && next <= u'9') {
                text += match.captured(next.unicode() - u'0');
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
    return text;
}

[[noreturn]] void GaveUp(const QString& find)
{
    throw TNameStepError(QStringLiteral("正規表現 '%1' の照合が上限を超えたため中止しました").arg(find));
}

QString ReplaceRegex(const TNameStep& step, const QRegularExpression& expression, const QString& name)
{
    QString result;
    qsizetype copied = 0;
    QRegularExpressionMatchIterator matches = expression.globalMatch(name);
    bool stoppedEarly = false;
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (!match.isValid())
            GaveUp(step.Find);
        result += QStringView(name).mid(copied, match.capturedStart() - copied);
        result += Expanded(step.Replacement, match);
        copied = match.capturedEnd();
        if (step.FirstOnly) {
            stoppedEarly = true;
            break;
        }
    }
    // A match that gives up ends the iteration as if nothing more matched: only the iterator
    // tells them apart.
    if (!stoppedEarly && !matches.isValid())
        GaveUp(step.Find);
    return result += QStringView(name).mid(copied);
}

QString ReplacePlain(const TNameStep& step, const QString& name)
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
        copied = at + step.Find.size();
        if (step.FirstOnly)
            break;
    }
    return result += QStringView(name).mid(copied);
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
    for (size_t i = 0; i < m_steps.size(); ++i) {
        const TNameStep& step = m_steps[i];
        switch (step.Kind) {
        case TNameStep::TKind::Replace:
            name = step.Regex ? ReplaceRegex(step, m_expressions[i], name) : ReplacePlain(step, name);
            break;
        case TNameStep::TKind::Characters:
            name = ConvertCharacters(step.Characters, name);
            break;
        case TNameStep::TKind::Normalize:
            name = name.normalized(QString::NormalizationForm_C);
            break;
        case TNameStep::TKind::Cut:
            name = Cut(step, name);
            break;
        }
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
