// How fast pattern samples with steps on the item's own name are composed: one repaint of the
// main window's list while something is dragged over it composes every visible pattern.
#include "ExtensionOption.h"
#include "NameStepApply.h"
#include "NameSteps.h"
#include "UnitData.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// Every kind of step, the expression a different one in each pattern so that none shares its
// compiled steps with another.
QString StepsOfPattern(int rId)
{
    TNameStep date;
    date.Regex = true;
    date.Find = QStringLiteral("(\\d{4})(\\d{2})(\\d{2})|x{%1}").arg(rId);
    date.Replacement = QStringLiteral("\\1-\\2-\\3");
    TNameStep plain;
    plain.Find = QStringLiteral("IMG");
    plain.Replacement = QStringLiteral("写真");
    plain.IgnoreCase = true;
    TNameStep halfWidth;
    halfWidth.Kind = TNameStep::TKind::Characters;
    halfWidth.Characters = TNameStep::TCharacters::HalfWidthAscii;
    TNameStep katakana;
    katakana.Kind = TNameStep::TKind::Characters;
    katakana.Characters = TNameStep::TCharacters::FullWidthKatakana;
    TNameStep nfc;
    nfc.Kind = TNameStep::TKind::Normalize;
    TNameStep cut;
    cut.Kind = TNameStep::TKind::Cut;
    cut.Count = 24;
    return NameSteps::Write({halfWidth, katakana, nfc, date, plain, cut});
}

struct BenchStore
{
    explicit BenchStore(int patterns)
        : db(QStringLiteral("steps%1").arg(patterns))
    {
        const QSqlDatabase database = db.Connection();
        QSqlQuery query(database);
        query.exec(QStringLiteral("BEGIN"));
        for (int rId = 1; rId <= patterns; ++rId) {
            query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (%1, 'bench')").arg(rId));
            query.prepare(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES "
                                         "(:r, 1, 1, :d, 0), (:r, 2, 2, '_', 0), (:r, 3, 4, '7', 0)"));
            query.bindValue(QStringLiteral(":r"), rId);
            query.bindValue(QStringLiteral(":d"), StepsOfPattern(rId));
            query.exec();
            ExtensionOptions::Write(database, rId, ExtensionOptions::FromStored(rId % 3 + 1, QStringLiteral(".jpg")));
        }
        query.exec(QStringLiteral("COMMIT"));
        db.SourceFileName = QString::fromUtf8("/home/user/Pictures/ＩＭＧ＿20240712_ｶﾞｰﾃﾞﾝ\u30CF\u309Aーティー.JPG");
    }
    TDataBase db;
};

// One repaint of a list with 50 visible patterns that all use steps and an extension option.
void BM_RepaintOfFiftyPatternsWithSteps(benchmark::State& state)
{
    BenchStore store(50);
    for (auto _ : state) {
        for (int rId = 1; rId <= 50; ++rId)
            benchmark::DoNotOptimize(store.db.GetPatternSample(rId));
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_RepaintOfFiftyPatternsWithSteps)->Unit(benchmark::kMicrosecond);

// The steps alone on one name, read and compiled once.
void BM_StepsOnOneName(benchmark::State& state)
{
    const QString steps = StepsOfPattern(1);
    const QString name = QString::fromUtf8("ＩＭＧ＿20240712_ｶﾞｰﾃﾞﾝ\u30CF\u309Aーティー");
    for (auto _ : state)
        benchmark::DoNotOptimize(NameSteps::ApplyStored(steps, name));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StepsOnOneName)->Unit(benchmark::kMicrosecond);

} // namespace
