#include "ClipboardItems.h"

#include "SystemPath.h"

#include <QMimeData>
#include <QUrl>

namespace {

const QString GnomeCopiedFiles = QStringLiteral("x-special/gnome-copied-files");

QList<QUrl> GnomeUrls(const QByteArray& data)
{
    QList<QUrl> urls;
    const QList<QByteArray> lines = data.split('\n');
    // The first line says whether it was a copy or a cut; a cut is renamed the same.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (!line.isEmpty())
            urls << QUrl::fromEncoded(line);
    }
    return urls;
}

} // namespace

QStringList ClipboardItems(const QMimeData* mime)
{
    if (!mime)
        return {};
    const QList<QUrl> urls = mime->hasUrls() ? mime->urls() : GnomeUrls(mime->data(GnomeCopiedFiles));
    QStringList items;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString path = SystemPath::FromLocalFileUrl(url);
        if (!items.contains(path))
            items << path;
    }
    return items;
}
