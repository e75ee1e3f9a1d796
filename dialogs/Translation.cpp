#include "Translation.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// What Qt's Japanese translation lacks: the file types Qt's own file dialog names in its list
// (a folder is "Folder" there otherwise). Asked before Qt's translation; anything else it
// leaves to that one.
class TMissingQtTexts : public QTranslator
{
public:
    using QTranslator::QTranslator;

    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override
    {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        static const QHash<QByteArray, QString> fileTypes {
            {"Folder", QStringLiteral("フォルダー")}, {"File Folder", QStringLiteral("ファイル フォルダー")},
            {"Drive", QStringLiteral("ドライブ")},    {"Shortcut", QStringLiteral("ショートカット")},
            {"Alias", QStringLiteral("エイリアス")},  {"Unknown", QStringLiteral("不明")},
            {"File", QStringLiteral("ファイル")},     {"%1 File", QStringLiteral("%1 ファイル")},
        };
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return {};
        return fileTypes.value(QByteArray(sourceText));
    }
};

} // namespace

bool InstallJapaneseTranslation(QCoreApplication& application)
{
    auto* translator = new QTranslator(&application);
    const QStringList folders
        = {QLibraryInfo::path(QLibraryInfo::TranslationsPath), QStringLiteral("/usr/share/qt6/translations")};
    for (const QString& folder : folders) {
        if (translator->load(QStringLiteral("qtbase_ja"), folder) && QCoreApplication::installTranslator(translator)) {
            QCoreApplication::installTranslator(new TMissingQtTexts(&application));
            return true;
        }
    }
    delete translator;
    return false;
}
