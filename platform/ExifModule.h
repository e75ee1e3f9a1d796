#pragma once

#include <QByteArray>
#include <QDateTime>

// What the Exif reader (built on exiv2) offers the program, found through one entry: on Linux
// the module libtarvolin_exif.so, loaded on first use; on Windows linked into the program.
struct TExifModule
{
    // As ExifTime's functions of the same names; neither throws.
    bool (*IsPicture)(const QByteArray& head);
    QDateTime (*TakenFromBytes)(const QByteArray& bytes);
};

#define TARVOLIN_EXIF_MODULE_ENTRY "tarvolin_exif_module"
extern "C" const TExifModule* tarvolin_exif_module();
