// How fast pattern samples are composed: the main window composes one per visible pattern
// on every repaint while something is dragged over it.
#include "UnitData.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// A pattern of ten parts: source name, text, three numbers, hex, two date-time fields, a counter
// and an era; the counter is a linked variable.
void AddTenPartPattern(const QSqlDatabase& database, int rId)
{
    QSqlQuery query(database);
    query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (%1, 'bench')").arg(rId));
    query.prepare(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES (:r, :s, :t, :d, :v)"));
    const struct
    {
        int tId;
        const char* data;
        int vId;
    } parts[] = {{1, nullptr, 0},
                 {2, "_", 0},
                 {3, "42", 0},
                 {4, "7", 0},
                 {22, "255", 0},
                 {6, "", 0},
                 {11, "2024/07/12 22:59:00", 0},
                 {2, "-", 0},
                 {5, nullptr, 1},
                 {14, "", 0}};
    int sort = 0;
    for (const auto& part : parts) {
        query.bindValue(QStringLiteral(":r"), rId);
        query.bindValue(QStringLiteral(":s"), ++sort);
        query.bindValue(QStringLiteral(":t"), part.tId);
        query.bindValue(QStringLiteral(":d"), part.data ? QVariant(QString::fromUtf8(part.data)) : QVariant());
        query.bindValue(QStringLiteral(":v"), part.vId);
        query.exec();
    }
}

struct BenchStore
{
    explicit BenchStore(int patterns)
        : db(QStringLiteral("bench%1").arg(patterns))
    {
        const QSqlDatabase database = db.Connection();
        QSqlQuery(database).exec(
            QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'counter', 5, '7')"));
        QSqlQuery(database).exec(QStringLiteral("BEGIN"));
        for (int rId = 1; rId <= patterns; ++rId)
            AddTenPartPattern(database, rId);
        QSqlQuery(database).exec(QStringLiteral("COMMIT"));
        db.SourceFileName = QStringLiteral("/home/user/Pictures/holiday photo.final.jpeg");
    }
    TDataBase db;
};

void BM_SampleOfTenPartPattern(benchmark::State& state)
{
    BenchStore store(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.db.GetPatternSample(1));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SampleOfTenPartPattern);

void BM_SamplesOfThousandPatterns(benchmark::State& state)
{
    BenchStore store(1000);
    for (auto _ : state) {
        for (int rId = 1; rId <= 1000; ++rId)
            benchmark::DoNotOptimize(store.db.GetPatternSample(rId));
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_SamplesOfThousandPatterns)->Unit(benchmark::kMillisecond);

// One repaint of a list with 50 visible patterns.
void BM_RepaintOfFiftyPatterns(benchmark::State& state)
{
    BenchStore store(50);
    for (auto _ : state) {
        for (int rId = 1; rId <= 50; ++rId)
            benchmark::DoNotOptimize(store.db.GetPatternSample(rId));
    }
}
BENCHMARK(BM_RepaintOfFiftyPatterns)->Unit(benchmark::kMicrosecond);

} // namespace
