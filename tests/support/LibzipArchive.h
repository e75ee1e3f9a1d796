#pragma once

// Archives as libzip writes them, as earlier versions wrote every project file: the yardstick
// of the program's own archive writer and reader.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <zip.h>

namespace LibzipArchive {

struct TEntry
{
    QString Name;
    QByteArray Data;
    zip_int32_t Method = ZIP_CM_DEFLATE; // deflated at level 6, as the program deflates
    QByteArray Comment = {};
};

// The archive libzip builds of the entries, each stamped with the time; empty when libzip fails.
inline QByteArray Write(const QList<TEntry>& entries, const QDateTime& modified, const QByteArray& comment = {})
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* output = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = output ? zip_open_from_source(output, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive)
        return {};
    zip_source_keep(output);
    bool added
        = comment.isEmpty() || zip_set_archive_comment(archive, comment.constData(), zip_uint16_t(comment.size())) == 0;
    for (const TEntry& entry : entries) {
        zip_source_t* data = zip_source_buffer(archive, entry.Data.constData(), zip_uint64_t(entry.Data.size()), 0);
        const zip_int64_t index = zip_file_add(archive, entry.Name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        added = added && index >= 0
            && zip_set_file_compression(archive, zip_uint64_t(index), entry.Method,
                                        entry.Method == ZIP_CM_DEFLATE ? 6 : 0)
                == 0
            && zip_file_set_mtime(archive, zip_uint64_t(index), modified.toSecsSinceEpoch(), 0) == 0
            && (entry.Comment.isEmpty()
                || zip_file_set_comment(archive, zip_uint64_t(index), entry.Comment.constData(),
                                        zip_uint16_t(entry.Comment.size()), 0)
                    == 0);
    }
    QByteArray bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (!added) {
        zip_discard(archive);
    } else if (zip_close(archive) == 0 && zip_source_stat(output, &stat) == 0 && zip_source_open(output) == 0) {
        bytes.resize(qsizetype(stat.size));
        if (zip_source_read(output, bytes.data(), stat.size) != zip_int64_t(stat.size))
            bytes.clear();
        zip_source_close(output);
    }
    zip_source_free(output);
    return bytes;
}

} // namespace LibzipArchive
