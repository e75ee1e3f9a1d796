#include "LoadedModule.h"

#include <QFile>
#include <dlfcn.h>
#include <limits.h>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

// The folder of the running program, from the kernel: the program may be started through a
// link or from any current folder.
QString ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || length == ssize_t(sizeof path))
        return {};
    QString program = QFile::decodeName(QByteArray(path, int(length)));
    return program.left(program.lastIndexOf(u'/'));
}

void* Load(const char* name)
{
    const QString file = QStringLiteral("libtarvolin_%1.so").arg(QLatin1String(name));
    const QStringList folders = LoadedModule::Folders();
    // The first folder that holds the file decides: a damaged installed module is reported, not
    // passed over for another one.
    for (const QString& folder : folders) {
        const QByteArray path = QFile::encodeName(folder + u'/' + file);
        if (::access(path.constData(), F_OK) != 0)
            continue;
        // Local: the module's own libraries stay out of the program's symbol lookups.
        if (void* handle = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL))
            return handle;
        throw LoadedModule::TMissing(
            QStringLiteral("the program's module %1 cannot be loaded: %2 (reinstall the program)")
                .arg(file, QString::fromLocal8Bit(::dlerror()))
                .toStdString());
    }
    throw LoadedModule::TMissing(QStringLiteral("the program's module %1 is not in %2 (reinstall the program)")
                                     .arg(file, folders.join(QStringLiteral(", ")))
                                     .toStdString());
}

} // namespace

namespace LoadedModule {

QStringList Folders()
{
    QStringList folders;
    const QString program = ProgramFolder();
    if (!program.isEmpty())
        folders << program + QStringLiteral("/../" TARVOLIN_MODULE_SUBFOLDER);
#ifdef TARVOLIN_BUILD_MODULE_FOLDER
    folders << QStringLiteral(TARVOLIN_BUILD_MODULE_FOLDER);
#endif
    return folders;
}

void* Entry(const char* name, const char* symbol)
{
    static std::mutex lock;
    static std::map<std::string, void*> loaded;
    const std::lock_guard<std::mutex> guard(lock);
    void*& handle = loaded[name];
    if (!handle)
        handle = Load(name);
    void* entry = ::dlsym(handle, symbol);
    if (!entry)
        throw TMissing(QStringLiteral("the program's module libtarvolin_%1.so has no %2 (reinstall the program)")
                           .arg(QLatin1String(name), QLatin1String(symbol))
                           .toStdString());
    return entry;
}

} // namespace LoadedModule
