// Adding a project to the freedesktop recently-used list. The list is shared by every program
// of the desktop, so the file is changed as text: only Tarvolin's own bookmark is written anew,
// and of that bookmark only its opening tag and Tarvolin's application entry; everything else
// is copied as it was.
#include "RecentDocuments.h"
#include "RegularFile.h"
#include "SystemPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QUrl>
#include <QXmlStreamReader>
#include <map>

namespace {

const QString BookmarkNamespace = QStringLiteral("http://www.freedesktop.org/standards/desktop-bookmarks");
const QString MimeNamespace = QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info");
const QString ApplicationName = QStringLiteral("Tarvolin");
// The list is read whole; a list this large is not a desktop's.
constexpr qint64 MaxListSize = 64 * 1024 * 1024;

// One part of the text replaced by another; the parts never overlap.
struct TEdit
{
    qint64 Start;
    qint64 End;
    QString Text;
};

// What the list holds for the project, as far as the new text needs it.
struct TFound
{
    bool Parsed = false;
    bool NamespacesAtRoot = false;
    qint64 RootEnd = -1;
    // The project's bookmark: its whole extent and its opening tag.
    qint64 BookmarkStart = -1;
    qint64 BookmarkEnd = -1;
    qint64 OpeningEnd = -1;
    QXmlStreamAttributes Attributes;
    // Tarvolin's application entry, or where the applications end.
    qint64 EntryStart = -1;
    qint64 EntryEnd = -1;
    qint64 ApplicationsEnd = -1;
    int Count = 0;
};

QString Escaped(const QString& text)
{
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&apos;"));
}

QString Href(const QString& path)
{
    return QStringLiteral("file://")
        + QString::fromLatin1(QUrl::toPercentEncoding(SystemPath::ToNative(path), "/!$&'()*+,;=:@-._~"));
}

QString Stamp(const QDateTime& time)
{
    return time.toUTC().toString(Qt::ISODateWithMs);
}

QString ApplicationEntry(const QDateTime& now, int count)
{
    return QStringLiteral("<bookmark:application name=\"%1\" exec=\"&apos;tarvolin %u&apos;\" modified=\"%2\" "
                          "count=\"%3\"/>")
        .arg(ApplicationName, Stamp(now))
        .arg(count);
}

QString OpeningTag(const QXmlStreamAttributes& attributes, const QDateTime& now)
{
    QString tag = QStringLiteral("<bookmark");
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QString name = attribute.qualifiedName().toString();
        if (name != u"modified" && name != u"visited")
            tag += QStringLiteral(" %1=\"%2\"").arg(name, Escaped(attribute.value().toString()));
    }
    return tag + QStringLiteral(" modified=\"%1\" visited=\"%1\">").arg(Stamp(now));
}

QString WholeBookmark(const QString& href, const QString& added, const QDateTime& now, bool declareNamespaces)
{
    const QString declarations = declareNamespaces
        ? QStringLiteral(" xmlns:bookmark=\"%1\" xmlns:mime=\"%2\"").arg(BookmarkNamespace, MimeNamespace)
        : QString();
    return QStringLiteral("<bookmark href=\"%1\" added=\"%2\" modified=\"%3\" visited=\"%3\">\n"
                          "    <info>\n"
                          "      <metadata owner=\"http://freedesktop.org\"%4>\n"
                          "        <mime:mime-type type=\"application/x-tarvolin-project\"/>\n"
                          "        <bookmark:applications>\n"
                          "          %5\n"
                          "        </bookmark:applications>\n"
                          "      </metadata>\n"
                          "    </info>\n"
                          "  </bookmark>")
        .arg(Escaped(href), Escaped(added), Stamp(now), declarations, ApplicationEntry(now, 1));
}

bool SamePath(const QStringView href, const QString& path)
{
    const QUrl url(href.toString());
    return url.isLocalFile() && QDir::cleanPath(SystemPath::FromLocalFileUrl(url)) == path;
}

TFound Scan(const QString& text, const QString& path)
{
    TFound found;
    QXmlStreamReader xml(text);
    int depth = 0;
    bool inProject = false;
    bool inOwnEntry = false;
    while (!xml.atEnd()) {
        xml.readNext();
        // The reader's offset is just past the tag it read; a tag starts at its only "<" (the
        // reader may have taken that "<" already with the text before it).
        const qint64 before = xml.isStartElement() || xml.isEndElement()
            ? text.lastIndexOf(QLatin1Char('<'), xml.characterOffset() - 1)
            : -1;
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 1) {
                if (xml.name() != u"xbel")
                    return found;
                bool bookmarkPrefix = false;
                bool mimePrefix = false;
                for (const QXmlStreamNamespaceDeclaration& declaration : xml.namespaceDeclarations()) {
                    bookmarkPrefix
                        |= declaration.prefix() == u"bookmark" && declaration.namespaceUri() == BookmarkNamespace;
                    mimePrefix |= declaration.prefix() == u"mime" && declaration.namespaceUri() == MimeNamespace;
                }
                found.NamespacesAtRoot = bookmarkPrefix && mimePrefix;
            } else if (depth == 2 && xml.name() == u"bookmark" && found.BookmarkStart < 0
                       && SamePath(xml.attributes().value(QLatin1String("href")), path)) {
                inProject = true;
                found.BookmarkStart = before;
                found.OpeningEnd = xml.characterOffset();
                found.Attributes = xml.attributes();
            } else if (inProject && xml.namespaceUri() == BookmarkNamespace && xml.name() == u"application"
                       && xml.attributes().value(QLatin1String("name")) == ApplicationName) {
                inOwnEntry = true;
                found.EntryStart = before;
                found.Count = xml.attributes().value(QLatin1String("count")).toInt();
            }
        } else if (xml.isEndElement()) {
            --depth;
            if (inOwnEntry) {
                inOwnEntry = false;
                found.EntryEnd = xml.characterOffset();
            } else if (inProject && xml.namespaceUri() == BookmarkNamespace && xml.name() == u"applications") {
                found.ApplicationsEnd = before;
            } else if (inProject && depth == 1) {
                inProject = false;
                found.BookmarkEnd = xml.characterOffset();
            } else if (depth == 0) {
                found.RootEnd = before;
            }
        }
    }
    found.Parsed = !xml.hasError() && found.RootEnd >= 0;
    return found;
}

std::vector<TEdit> Edits(const TFound& found, const QString& path, const QDateTime& now)
{
    if (found.BookmarkStart < 0) {
        return {{found.RootEnd, found.RootEnd,
                 QStringLiteral("  ") + WholeBookmark(Href(path), Stamp(now), now, !found.NamespacesAtRoot)
                     + QLatin1Char('\n')}};
    }
    // A bookmark without the applications of its metadata is one only some other tool wrote:
    // it is written anew, keeping when it was added.
    if (found.EntryStart < 0 && found.ApplicationsEnd < 0) {
        const QString href = found.Attributes.value(QLatin1String("href")).toString();
        QString added = found.Attributes.value(QLatin1String("added")).toString();
        if (added.isEmpty())
            added = Stamp(now);
        return {{found.BookmarkStart, found.BookmarkEnd, WholeBookmark(href, added, now, !found.NamespacesAtRoot)}};
    }
    std::vector<TEdit> edits {{found.BookmarkStart, found.OpeningEnd, OpeningTag(found.Attributes, now)}};
    if (found.EntryStart >= 0)
        edits.push_back({found.EntryStart, found.EntryEnd, ApplicationEntry(now, found.Count + 1)});
    else
        edits.push_back({found.ApplicationsEnd, found.ApplicationsEnd,
                         QStringLiteral("  ") + ApplicationEntry(now, 1) + QStringLiteral("\n        ")});
    return edits;
}

QString NewList(const QString& path, const QDateTime& now)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<xbel version=\"1.0\"\n"
                          "      xmlns:bookmark=\"%1\"\n"
                          "      xmlns:mime=\"%2\"\n"
                          ">\n  %3\n</xbel>\n")
        .arg(BookmarkNamespace, MimeNamespace, WholeBookmark(Href(path), Stamp(now), now, false));
}

} // namespace

namespace RecentDocuments {

QString AddProjectFile(const QString& listPath, const QString& path, const QDateTime& now)
{
    const QString project = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!QFileInfo::exists(listPath)) {
        QDir().mkpath(QFileInfo(listPath).absolutePath());
        return RegularFile::Replace(listPath, NewList(project, now).toUtf8());
    }
    const RegularFile::TReadResult read = RegularFile::Read(listPath, MaxListSize);
    if (!read.Error.isEmpty())
        return read.Error;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(read.Bytes);
    if (decoder.hasError())
        return QStringLiteral("the list is not UTF-8");
    const TFound found = Scan(text, project);
    if (!found.Parsed)
        return QStringLiteral("the list cannot be parsed");
    std::vector<TEdit> edits = Edits(found, project, now);
    // From the end, so the places of the edits before stay where they were.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit)
        text.replace(edit->Start, edit->End - edit->Start, edit->Text);
    return RegularFile::Replace(listPath, text.toUtf8());
}

} // namespace RecentDocuments
