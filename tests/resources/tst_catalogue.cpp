#include "ImageCatalogue.h"

#include <QFile>
#include <QGuiApplication>
#ifdef TARVOLIN_HAVE_SVG
#include <QSvgRenderer>
#endif
#include <QTest>

namespace {

// The catalogue, in index order.
// clang-format off
const QStringList ExpectedNames = {
    "Item1", "Item2", "Item3", "Item4", "Item5", "Item6", "Item7", "File\\Open", "File\\Save", "Item10", "Item11",
    "Item12", "Item13", "Item14", "Item15", "Item16", "Item17", "Item18", "File\\Information", "File\\SaveAs",
    "ArrowDown", "ArrowUp", "Pattern\\Pattern", "Pattern\\PatternNew", "Pattern\\PatternEdit",
    "Pattern\\PatternDelete", "Pattern\\PatternRollback", "Pattern\\PatternDup", "Variable\\Variable",
    "Variable\\VariableNew", "Variable\\VariableEdit", "Variable\\VariableDelete", "Variable\\VariableRollback",
    "Variable\\VariableUnLink", "Partial\\Partial", "Partial\\PartialNew", "Partial\\PartialEdit",
    "Partial\\PartialDelete", "Partial\\PartialRollback", "TarvolinIcon", "Item\\ItemNew", "Item\\ItemEdit",
    "Item\\ItemDelete", "Item\\ItemUnlink", "LinkedVariable"};
// clang-format on

int OpaquePixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++count;
    return count;
}

} // namespace

class TestCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAndIndexes()
    {
        const TImageCatalogue& catalogue = TImageCatalogue::Instance();
        QCOMPARE(ExpectedNames.size(), 45);
        QCOMPARE(catalogue.Size(), 45);
        for (int index = 0; index < ExpectedNames.size(); ++index) {
            QCOMPARE(catalogue.Name(index), ExpectedNames.at(index));
            QCOMPARE(catalogue.IndexOf(ExpectedNames.at(index)), index);
        }
        QCOMPARE(catalogue.IndexOf(QStringLiteral("File/Open")), 7);
        QCOMPARE(catalogue.IndexOf(QStringLiteral("pattern\\patternnew")), 23);
        QCOMPARE(catalogue.IndexOf(QStringLiteral("Nothing")), -1);
        QCOMPARE(catalogue.Name(-1), QString());
        QCOMPARE(catalogue.Name(45), QString());
        QVERIFY(catalogue.Icon(45).isNull());
        QCOMPARE(TImageCatalogue::TarvolinIconIndex, catalogue.IndexOf(QStringLiteral("TarvolinIcon")));
        // The indexes the windows name (Parts 3.1, 3.4).
        QCOMPARE(catalogue.Name(23), QStringLiteral("Pattern\\PatternNew"));
        QCOMPARE(catalogue.Name(24), QStringLiteral("Pattern\\PatternEdit"));
        QCOMPARE(catalogue.Name(25), QStringLiteral("Pattern\\PatternDelete"));
        QCOMPARE(catalogue.Name(26), QStringLiteral("Pattern\\PatternRollback"));
        QCOMPARE(catalogue.Name(34), QStringLiteral("Partial\\Partial"));
        QCOMPARE(catalogue.Name(44), QStringLiteral("LinkedVariable"));
    }

    void designSizes()
    {
        const TImageCatalogue& catalogue = TImageCatalogue::Instance();
        QCOMPARE(catalogue.DesignSizes(0), QList<int> {16});
        QCOMPARE(catalogue.DesignSizes(17), QList<int> {16});
        QCOMPARE(catalogue.DesignSizes(7), (QList<int> {16, 24, 32, 48}));
        QCOMPARE(catalogue.DesignSizes(39), (QList<int> {16, 24, 32, 48, 256}));
    }

    void everyEntryIsAValidSvgThatDraws_data()
    {
        QTest::addColumn<int>("index");
        for (int index = 0; index < TImageCatalogue::Count; ++index)
            QTest::newRow(qPrintable(ExpectedNames.at(index))) << index;
    }
    void everyEntryIsAValidSvgThatDraws()
    {
        QFETCH(int, index);
        const TImageCatalogue& catalogue = TImageCatalogue::Instance();
        QVERIFY(QFile::exists(catalogue.FilePath(index)));
#ifdef TARVOLIN_HAVE_SVG
        QSvgRenderer renderer(catalogue.FilePath(index));
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.viewBoxF(), QRectF(0, 0, 16, 16));
#endif
        QVERIFY(!catalogue.Icon(index).isNull());
        QCOMPARE(catalogue.Icon(index).cacheKey(), catalogue.Icon(ExpectedNames.at(index)).cacheKey());
        for (int size : {16, 24, 32, 48}) {
            const QImage image = catalogue.Pixmap(index, size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            // Drawn, and not a filled square.
            const int opaque = OpaquePixels(image);
            QVERIFY2(opaque > size * size / 5, qPrintable(QString::number(opaque)));
        }
    }

    void disabledIconsAreGrey()
    {
        const TImageCatalogue& catalogue = TImageCatalogue::Instance();
        for (int index = 0; index < TImageCatalogue::Count; ++index) {
            const QImage normal = catalogue.Pixmap(index, 24).toImage();
            const QImage disabled = catalogue.Pixmap(index, 24, 1.0, QIcon::Disabled).toImage();
            QCOMPARE(disabled.size(), QSize(24, 24));
            QVERIFY(normal != disabled);
            bool colourful = false;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) {
                    const QColor pixel = disabled.pixelColor(x, y);
                    if (pixel.alpha() > 0)
                        QVERIFY2(pixel.red() == pixel.green() && pixel.green() == pixel.blue(),
                                 qPrintable(ExpectedNames.at(index)));
                    const QColor original = normal.pixelColor(x, y);
                    if (original.alpha() > 0 && original.saturation() > 60)
                        colourful = true;
                }
            QVERIFY(colourful);
        }
    }

    void sharpAtAnyScale()
    {
        const TImageCatalogue& catalogue = TImageCatalogue::Instance();
        const QPixmap doubled = catalogue.Pixmap(22, 24, 2.0);
        QCOMPARE(doubled.size(), QSize(48, 48));
        QCOMPARE(doubled.deviceIndependentSize(), QSizeF(24, 24));
        const QPixmap big = catalogue.ApplicationIcon().pixmap(256, 256);
        QCOMPARE(big.size(), QSize(256, 256));
    }

    void logo()
    {
#ifdef TARVOLIN_HAVE_SVG
        QSvgRenderer renderer(TImageCatalogue::LogoPath());
        QVERIFY(renderer.isValid());
        QCOMPARE(renderer.defaultSize(), QSize(700, 289));
#endif
        QCOMPARE(TImageCatalogue::LogoSize(), QSize(700, 289));
        // Drawn at the About box's size: a picture, neither empty nor a filled box.
        const QImage logo = TImageCatalogue::LogoImage(QSize(241, 99));
        QCOMPARE(logo.size(), QSize(241, 99));
        const int opaque = OpaquePixels(logo);
        QVERIFY2(opaque > 241 * 99 / 20 && opaque < 241 * 99, qPrintable(QString::number(opaque)));
    }
};

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
