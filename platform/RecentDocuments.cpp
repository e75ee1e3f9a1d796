#include "RecentDocuments.h"

#include "SystemPath.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>
#include <vector>

namespace {

struct Bookmark
{
    QString path;
    QDateTime time;
};

// The newest of the times a bookmark carries: when it was added, changed or last visited.
QDateTime NewestTime(const QXmlStreamAttributes& attributes)
{
    QDateTime newest;
    for (const char* name : {"added", "modified", "visited"}) {
        const QDateTime time = QDateTime::fromString(attributes.value(QLatin1String(name)).toString(), Qt::ISODate);
        if (time.isValid() && (!newest.isValid() || time > newest))
            newest = time;
    }
    return newest;
}

} // namespace

namespace RecentDocuments {

QString DefaultListPath()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty())
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return dataHome + QStringLiteral("/recently-used.xbel");
}

QStringList ProjectFiles(const QString& listPath, int limit, bool* ok)
{
    if (ok)
        *ok = false;
    QFile file(listPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};

    std::vector<Bookmark> bookmarks;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != u"bookmark")
            continue;
        const QUrl url(xml.attributes().value(QLatin1String("href")).toString());
        if (url.isLocalFile() && url.path().endsWith(QStringLiteral(".tvx"), Qt::CaseInsensitive))
            bookmarks.push_back({SystemPath::FromLocalFileUrl(url), NewestTime(xml.attributes())});
    }
    if (xml.hasError())
        return {};

    std::stable_sort(bookmarks.begin(), bookmarks.end(),
                     [](const Bookmark& a, const Bookmark& b) { return a.time > b.time; });
    QStringList paths;
    for (const Bookmark& bookmark : bookmarks) {
        if (paths.size() >= limit)
            break;
        if (!paths.contains(bookmark.path))
            paths << bookmark.path;
    }
    if (ok)
        *ok = true;
    return paths;
}

} // namespace RecentDocuments
