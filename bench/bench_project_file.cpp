// How long saving and opening a large project take: 10,000 patterns of ten parts each and
// 1,000 variables, far beyond what anyone keeps, so ordinary projects stay instant.
#include "UnitData.h"

#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int PatternCount = 10000;
constexpr int PartsPerPattern = 10;
constexpr int VariableCount = 1000;

bool ExecBatch(QSqlQuery& query, const QString& sql, const std::vector<QVariantList>& columns)
{
    if (!query.prepare(sql))
        return false;
    for (const QVariantList& column : columns)
        query.addBindValue(column);
    return query.execBatch();
}

void Fill(TDataBase& store)
{
    QSqlDatabase database = store.Connection();
    database.transaction();
    QSqlQuery query(database);
    std::vector<QVariantList> variables(3);
    for (int v = 1; v <= VariableCount; ++v) {
        variables[0] << QStringLiteral("変数 %1").arg(v);
        variables[1] << 2 + v % 4;
        variables[2] << (v % 4 == 1 ? QStringLiteral("2024/07/12 22:59:00") : QString::number(v));
    }
    std::vector<QVariantList> patterns(1);
    std::vector<QVariantList> parts(5);
    for (int r = 1; r <= PatternCount; ++r) {
        patterns[0] << QStringLiteral("パターン %1 📄").arg(r);
        for (int s = 1; s <= PartsPerPattern; ++s) {
            const bool linked = s == PartsPerPattern;
            parts[0] << r;
            parts[1] << s;
            parts[2] << (linked ? 3 : s % 2 == 0 ? 2 : 6);
            parts[3] << (s % 2 == 0 ? QVariant(QStringLiteral("_%1").arg(s))
                                    : QVariant(QMetaType::fromType<QString>()));
            parts[4] << (linked ? r % VariableCount + 1 : 0);
        }
    }
    if (!ExecBatch(query, QStringLiteral("INSERT INTO VariablesTable(Name, Type, Data) VALUES (?, ?, ?)"), variables)
        || !ExecBatch(query, QStringLiteral("INSERT INTO RenamesTable(Name) VALUES (?)"), patterns)
        || !ExecBatch(query,
                      QStringLiteral("INSERT INTO PatternsTable(rId, Sort, tId, Data, vId) VALUES (?, ?, ?, ?, ?)"),
                      parts))
        std::abort();
    database.commit();
}

struct TLargeProject
{
    QTemporaryDir Folder;
    TDataBase Source {QStringLiteral("bench-source")};
    TDataBase Target {QStringLiteral("bench-target")};
    QString Path = Folder.filePath(QStringLiteral("large.tvx"));

    TLargeProject()
    {
        Fill(Source);
        Source.SaveToFile(Path);
    }
};

TLargeProject& LargeProject()
{
    static TLargeProject project;
    return project;
}

void BM_SaveLargeProject(benchmark::State& state)
{
    TLargeProject& project = LargeProject();
    for (auto _ : state)
        project.Source.SaveToFile(project.Path);
    state.counters["file_bytes"] = double(QFileInfo(project.Path).size());
}
// Deflating runs on a thread of its own: the CPU time counts every thread of the process.
BENCHMARK(BM_SaveLargeProject)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_LoadLargeProject(benchmark::State& state)
{
    TLargeProject& project = LargeProject();
    bool loaded = true;
    for (auto _ : state)
        loaded = project.Target.LoadFromFile(project.Path) && loaded;
    if (!loaded || project.Target.Renames->rowCount() != PatternCount)
        state.SkipWithError("the project did not load whole");
    state.counters["file_bytes"] = double(QFileInfo(project.Path).size());
}
BENCHMARK(BM_LoadLargeProject)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
