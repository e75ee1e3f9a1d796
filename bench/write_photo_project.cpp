// Writes the photo project of the rename benchmarks to the path given, for timings of the whole
// command from outside (in paired runs): with --save each run goes on numbering where the last
// ended, so the same command renames the same folder again and again.
#include "UnitData.h"
#include "support/PhotoProject.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: write_photo_project PROJECT.tvx\n", stderr);
        return 2;
    }
    TDataBase store;
    AddPhotoPattern(store);
    store.SaveToFile(QString::fromLocal8Bit(argv[1]));
    return 0;
}
