// The text a source-name part keeps its steps in. The first line names the format and its
// version; each further line is one step, its fields separated by tabs, with backslash, tab,
// CR and LF in texts written as \\, \t, \r and \n:
//   tarvolin-steps 1
//   replace  <options: regex, ignore-case, first, comma-separated>  <find>  <replacement>
//   characters  upper | lower | word-capitals | halfwidth-ascii | fullwidth-katakana
//               | hiragana-to-katakana | katakana-to-hiragana
//   normalize  NFC
//   cut  keep  start|end  <position>  <count>
//   cut  remove  start|end  <count>
// A reader meets a version or a step it does not know with an error that names it. A value
// that does not begin with the format's name is not steps: earlier versions ignored the value
// of a source-name part, and so does this one.
#include "NameSteps.h"
#include "TabFields.h"

#include <QStringList>
#include <array>
#include <utility>

namespace {

const QString Header = QStringLiteral("tarvolin-steps");
constexpr int FormatVersion = 1;

const std::array<std::pair<TNameStep::TCharacters, const char*>, 7> CharacterWords {{
    {TNameStep::TCharacters::Upper, "upper"},
    {TNameStep::TCharacters::Lower, "lower"},
    {TNameStep::TCharacters::WordCapitals, "word-capitals"},
    {TNameStep::TCharacters::HalfWidthAscii, "halfwidth-ascii"},
    {TNameStep::TCharacters::FullWidthKatakana, "fullwidth-katakana"},
    {TNameStep::TCharacters::HiraganaToKatakana, "hiragana-to-katakana"},
    {TNameStep::TCharacters::KatakanaToHiragana, "katakana-to-hiragana"},
}};

// Cuts of more characters than any name holds mean "all of them".
constexpr int MaxCutNumber = 100000;

[[noreturn]] void Damaged(int line, const QString& what)
{
    throw TNameStepError(QStringLiteral("元ファイル名の加工手順 %1 行目が正しくありません（%2）").arg(line).arg(what));
}

QString Unescape(const QString& text, int line)
{
    QString plain;
    qsizetype bad = 0;
    if (!TabFields::Unescape(text, plain, &bad))
        Damaged(line, bad + 1 < text.size() ? QStringLiteral("\\") + text[bad + 1] : QStringLiteral("末尾の \\"));
    return plain;
}

int ReadNumber(const QString& text, int line, int least)
{
    bool ok = false;
    const int number = text.toInt(&ok, 10);
    if (!ok || number < least || number > MaxCutNumber)
        Damaged(line, text);
    return number;
}

bool ReadFromEnd(const QString& text, int line)
{
    if (text == u"start")
        return false;
    if (text == u"end")
        return true;
    Damaged(line, text);
}

void NeedFields(const QStringList& fields, qsizetype count, int line)
{
    if (fields.size() != count)
        Damaged(line, QStringLiteral("項目が %1 個").arg(fields.size()));
}

TNameStep ReadReplace(const QStringList& fields, int line)
{
    NeedFields(fields, 4, line);
    TNameStep step;
    step.Kind = TNameStep::TKind::Replace;
    for (const QString& option : fields[1].split(u',', Qt::SkipEmptyParts)) {
        if (option == u"regex")
            step.Regex = true;
        else if (option == u"ignore-case")
            step.IgnoreCase = true;
        else if (option == u"first")
            step.FirstOnly = true;
        else
            Damaged(line, option);
    }
    step.Find = Unescape(fields[2], line);
    step.Replacement = Unescape(fields[3], line);
    return step;
}

TNameStep ReadCharacters(const QStringList& fields, int line)
{
    NeedFields(fields, 2, line);
    for (const auto& [characters, word] : CharacterWords) {
        if (fields[1] == QLatin1String(word)) {
            TNameStep step;
            step.Kind = TNameStep::TKind::Characters;
            step.Characters = characters;
            return step;
        }
    }
    Damaged(line, fields[1]);
}

TNameStep ReadCut(const QStringList& fields, int line)
{
    TNameStep step;
    step.Kind = TNameStep::TKind::Cut;
    if (fields.size() > 1 && fields[1] == u"keep") {
        NeedFields(fields, 5, line);
        step.Cut = TNameStep::TCut::Keep;
        step.FromEnd = ReadFromEnd(fields[2], line);
        step.Position = ReadNumber(fields[3], line, 1);
        step.Count = ReadNumber(fields[4], line, 0);
    } else if (fields.size() > 1 && fields[1] == u"remove") {
        NeedFields(fields, 4, line);
        step.Cut = TNameStep::TCut::Remove;
        step.FromEnd = ReadFromEnd(fields[2], line);
        step.Count = ReadNumber(fields[3], line, 0);
    } else {
        Damaged(line, fields.value(1));
    }
    return step;
}

TNameStep ReadStep(const QString& text, int line)
{
    const QStringList fields = text.split(u'\t');
    const QString& kind = fields[0];
    if (kind == u"replace")
        return ReadReplace(fields, line);
    if (kind == u"characters")
        return ReadCharacters(fields, line);
    if (kind == u"normalize") {
        NeedFields(fields, 2, line);
        if (fields[1] != u"NFC")
            Damaged(line, fields[1]);
        TNameStep step;
        step.Kind = TNameStep::TKind::Normalize;
        return step;
    }
    if (kind == u"cut")
        return ReadCut(fields, line);
    throw TNameStepError(QStringLiteral("元ファイル名の加工手順 '%1' はこのバージョンでは使えません").arg(kind));
}

QStringList CutFields(const TNameStep& step)
{
    const QString end = step.FromEnd ? QStringLiteral("end") : QStringLiteral("start");
    if (step.Cut == TNameStep::TCut::Keep)
        return {QStringLiteral("cut"), QStringLiteral("keep"), end, QString::number(step.Position),
                QString::number(step.Count)};
    return {QStringLiteral("cut"), QStringLiteral("remove"), end, QString::number(step.Count)};
}

QString WriteStep(const TNameStep& step)
{
    QStringList fields = NameSteps::Fields(step);
    for (QString& field : fields)
        field = TabFields::Escape(field);
    return fields.join(u'\t');
}

} // namespace

bool TNameStep::operator==(const TNameStep& other) const
{
    return NameSteps::Write({*this}) == NameSteps::Write({other});
}

namespace NameSteps {

QStringList Fields(const TNameStep& step)
{
    switch (step.Kind) {
    case TNameStep::TKind::Replace: {
        QStringList options;
        if (step.Regex)
            options << QStringLiteral("regex");
        if (step.IgnoreCase)
            options << QStringLiteral("ignore-case");
        if (step.FirstOnly)
            options << QStringLiteral("first");
        return {QStringLiteral("replace"), options.join(u','), step.Find, step.Replacement};
    }
    case TNameStep::TKind::Characters:
        for (const auto& [characters, word] : CharacterWords) {
            if (characters == step.Characters)
                return {QStringLiteral("characters"), QLatin1String(word)};
        }
        break;
    case TNameStep::TKind::Normalize:
        return {QStringLiteral("normalize"), QStringLiteral("NFC")};
    case TNameStep::TKind::Cut:
        return CutFields(step);
    }
    return {};
}

QString Write(const TNameSteps& steps)
{
    if (steps.empty())
        return {};
    QString text = Header + u' ' + QString::number(FormatVersion);
    for (const TNameStep& step : steps)
        text += u'\n' + WriteStep(step);
    return text;
}

TNameSteps Read(const QString& data)
{
    TNameSteps steps;
    // Earlier versions ignored the value of a source-name part; one that is not steps still is.
    if (!data.startsWith(Header))
        return steps;
    const QStringList lines = data.split(u'\n');
    const QStringList header = lines.first().split(u' ');
    if (header.size() != 2 || header[0] != Header)
        throw TNameStepError(QStringLiteral("元ファイル名の加工手順として読めません"));
    bool ok = false;
    const int version = header[1].toInt(&ok, 10);
    if (!ok || version != FormatVersion)
        throw TNameStepError(
            QStringLiteral("元ファイル名の加工手順の形式 %1 はこのバージョンでは使えません").arg(header[1]));
    for (qsizetype i = 1; i < lines.size(); ++i)
        steps.push_back(ReadStep(lines[i], int(i) + 1));
    return steps;
}

} // namespace NameSteps
