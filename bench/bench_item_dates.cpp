// The dates of a dragged item: the first read of a photo's Exif date, and the repaint of 50
// pattern samples that show it while the photo stays over the window.
#include "../tests/support/MediaFixtures.h"
#include "ItemDates.h"
#include "UnitData.h"

#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// A photo of a camera's size: the Exif segment, then 4 MB of scan data.
QString WritePhoto(const QTemporaryDir& folder)
{
    const QString path = folder.filePath(QStringLiteral("IMG_0001.JPG"));
    QByteArray photo = MediaFixtures::Jpeg("2021:03:04 05:06:07", "2021:03:04 05:06:07", "2021:03:04 05:06:08");
    photo.insert(photo.size() - 2, QByteArray(4 * 1024 * 1024, '\x5A'));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(photo) != photo.size())
        return {};
    return path;
}

// Each time a new object: the item's content is read and handed to exiv2 (from the page cache).
void BM_FirstReadOfJpegDate(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString path = WritePhoto(folder);
    state.SetLabel(TItemDates(path).Taken().toString(Qt::ISODate).toStdString());
    for (auto _ : state) {
        TItemDates dates(path);
        benchmark::DoNotOptimize(dates.Taken());
    }
}
BENCHMARK(BM_FirstReadOfJpegDate)->Unit(benchmark::kMicrosecond);

// The ten-part pattern of bench_composition with its two date-time parts showing the photo's
// date taken and date modified, and its era the year taken.
void AddPattern(const QSqlDatabase& database, int rId)
{
    QSqlQuery query(database);
    query.exec(QStringLiteral("INSERT INTO RenamesTable (rId, Name) VALUES (%1, 'bench')").arg(rId));
    query.exec(QStringLiteral("INSERT INTO PatternsTable (rId, Sort, tId, Data, vId) VALUES "
                              "(%1, 1, 1, NULL, 0), (%1, 2, 2, '_', 0), (%1, 3, 3, '42', 0), (%1, 4, 4, '7', 0), "
                              "(%1, 5, 22, '255', 0), (%1, 6, 6, '撮影日時', 0), (%1, 7, 11, '更新日時', 0), "
                              "(%1, 8, 2, '-', 0), (%1, 9, 5, NULL, 1), (%1, 10, 14, '撮影日時', 0)")
                   .arg(rId));
}

// One repaint of a list with 50 visible patterns while the photo is dragged, after its first read.
void BM_RepaintOfFiftyPatternsWithPhotoDates(benchmark::State& state)
{
    QTemporaryDir folder;
    TDataBase db(QStringLiteral("bench_item_dates"));
    const QSqlDatabase database = db.Connection();
    QSqlQuery(database).exec(
        QStringLiteral("INSERT INTO VariablesTable (vId, Name, Type, Data) VALUES (1, 'counter', 5, '7')"));
    for (int rId = 1; rId <= 50; ++rId)
        AddPattern(database, rId);
    db.SourceFileName = WritePhoto(folder);
    // The sample, in the report, shows the photo's dates were composed.
    state.SetLabel(db.GetPatternSample(1).toStdString());
    for (auto _ : state) {
        for (int rId = 1; rId <= 50; ++rId)
            benchmark::DoNotOptimize(db.GetPatternSample(rId));
    }
}
BENCHMARK(BM_RepaintOfFiftyPatternsWithPhotoDates)->Unit(benchmark::kMicrosecond);

} // namespace
