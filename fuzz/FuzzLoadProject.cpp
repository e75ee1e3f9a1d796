// Feeds arbitrary bytes to the project loader as the content of a project file. Whatever the
// bytes, the load must end without a crash; one that succeeds leaves the store unmodified, and
// one that fails leaves it as it was and has said so.
#include "ProjectFile.h"
#include "UnitData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <cstdlib>

namespace {

// Every input is written to a file before it loads; on a busy disk the fuzzer spent most of its
// time waiting for those writes.
QDir ScratchFolder()
{
    const QDir memory(QStringLiteral("/dev/shm"));
    return memory.exists() ? memory : QDir::temp();
}

struct Harness
{
    TDataBase Store {QStringLiteral("fuzz")};
    QString Path
        = ScratchFolder().filePath(QStringLiteral("tarvolin-fuzz-%1.tvx").arg(QCoreApplication::applicationPid()));
    QString LastMessage;

    Harness()
    {
        Store.InformationHandler = [this](const QString& text) { LastMessage = text; };
    }
    ~Harness() { QFile::remove(Path); }
};

Harness* TheHarness = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication application(*argc, *argv);
    static Harness harness;
    TheHarness = &harness;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(TheHarness->Path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TheHarness->LastMessage.clear();
    TheHarness->Store.Modified = true;
    const bool loaded = TheHarness->Store.LoadFromFile(TheHarness->Path);
    // A load that succeeds leaves the store saved; one that fails leaves it as it was, modified.
    if (TheHarness->Store.Modified != !loaded || (!loaded && TheHarness->LastMessage != ProjectFile::LoadFailedMessage))
        std::abort();
    return 0;
}
