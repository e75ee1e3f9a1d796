#include "ListDragData.h"

#include <QCoreApplication>
#include <QMimeData>

namespace ListDrag {

// The data is "process id/list key/list name"; the key only ever identifies, it is never
// turned back into a pointer.
QMimeData* NewMimeData(const QObject* list)
{
    auto* mime = new QMimeData;
    const QString text = QStringLiteral("%1/%2/%3")
                             .arg(QCoreApplication::applicationPid())
                             .arg(reinterpret_cast<quintptr>(list))
                             .arg(list->objectName());
    mime->setData(QString::fromLatin1(MimeType), text.toUtf8());
    return mime;
}

bool TSource::Is(const QObject* list) const
{
    return IsList() && Key == reinterpret_cast<quintptr>(list);
}

TSource SourceOf(const QMimeData* mime)
{
    if (!mime || !mime->hasFormat(QString::fromLatin1(MimeType)))
        return {};
    const QString text = QString::fromUtf8(mime->data(QString::fromLatin1(MimeType)));
    bool pidOk = false;
    bool keyOk = false;
    const qint64 pid = text.section(u'/', 0, 0).toLongLong(&pidOk);
    const quintptr key = text.section(u'/', 1, 1).toULongLong(&keyOk);
    // A list of another running copy of the program is not one of ours: its current rows
    // are not this store's.
    if (!pidOk || !keyOk || pid != QCoreApplication::applicationPid())
        return {};
    return {text.section(u'/', 2), key};
}

} // namespace ListDrag
