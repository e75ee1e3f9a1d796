#pragma once

#include "ProjectArchive.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

// What the ZIP reader (built on libzip) offers ProjectArchive, found through one entry: on Linux
// the module libtarvolin_archive.so, loaded when the first project needs it; on
// Windows linked into the program. No exception leaves it: each call that can fail returns
// the reason, empty on success, and ProjectArchive throws it as a StoreError.
struct TArchiveModule
{
    // An archive held open over bytes, which must outlive it; null with the reason on failure.
    void* (*Open)(const QByteArray& bytes, QString* failure);
    void (*Close)(void* archive);
    QString (*ReadEntry)(void* archive, const QString& name, qint64 maxSize, QByteArray* content);
    bool (*HasEntry)(void* archive, const QString& name);
};

#define TARVOLIN_ARCHIVE_MODULE_ENTRY "tarvolin_archive_module"
extern "C" const TArchiveModule* tarvolin_archive_module();
