// Build tool for a Qt without its Svg module (the Windows build): renders every SVG named in
// tarvolin.qrc into PNGs at the widths the program draws them, and writes tarvolin_rendered.qrc,
// which puts them under :/tarvolin/rendered/<path without .svg>/<width>.png.
// Usage: tarvolin_render_pictures RESOURCES_DIR OUTPUT_DIR
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>

namespace {

// Widths of the icons: the design sizes and their 1.25×, 1.5× and 2× scales; the application
// icon also large, for the About box and the task bar on dense screens.
const QList<int> IconWidths = {16, 20, 24, 32, 40, 48, 64, 96};
const QList<int> ApplicationIconWidths = {128, 256};

QStringList QrcFiles(const QString& qrcPath)
{
    QFile file(qrcPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    QStringList files;
    const QRegularExpression entry(QStringLiteral("<file>([^<]+\\.svg)</file>"));
    for (auto match = entry.globalMatch(text); match.hasNext();)
        files.append(match.next().captured(1));
    return files;
}

bool Render(QSvgRenderer& renderer, const QSize& size, const QString& output)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return QDir().mkpath(QFileInfo(output).path()) && image.save(output, "PNG");
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: tarvolin_render_pictures RESOURCES_DIR OUTPUT_DIR\n", stderr);
        return EXIT_FAILURE;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QDir resources(QString::fromLocal8Bit(argv[1]));
    const QDir output(QString::fromLocal8Bit(argv[2]));
    const QStringList svgs = QrcFiles(resources.filePath(QStringLiteral("tarvolin.qrc")));
    if (svgs.isEmpty()) {
        std::fprintf(stderr, "tarvolin_render_pictures: no SVG named in %s/tarvolin.qrc\n", argv[1]);
        return EXIT_FAILURE;
    }

    QStringList entries;
    for (const QString& svg : svgs) {
        QSvgRenderer renderer(resources.filePath(svg));
        if (!renderer.isValid()) {
            std::fprintf(stderr, "tarvolin_render_pictures: cannot render %s\n", qPrintable(svg));
            return EXIT_FAILURE;
        }
        const QString stem = svg.chopped(4);
        // A square icon at every width; any other picture (the logo) at its own size.
        QList<QSize> sizes;
        const QSize natural = renderer.defaultSize();
        if (natural.width() == natural.height()) {
            QList<int> widths = IconWidths;
            if (stem.endsWith(QLatin1String("TarvolinIcon")))
                widths += ApplicationIconWidths;
            for (int width : widths)
                sizes.append(QSize(width, width));
        } else {
            sizes.append(natural);
        }
        for (const QSize& size : sizes) {
            const QString entry = QStringLiteral("%1/%2.png").arg(stem).arg(size.width());
            if (!Render(renderer, size, output.filePath(entry))) {
                std::fprintf(stderr, "tarvolin_render_pictures: cannot write %s\n", qPrintable(entry));
                return EXIT_FAILURE;
            }
            entries.append(entry);
        }
    }

    QFile qrc(output.filePath(QStringLiteral("tarvolin_rendered.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fputs("tarvolin_render_pictures: cannot write tarvolin_rendered.qrc\n", stderr);
        return EXIT_FAILURE;
    }
    QTextStream stream(&qrc);
    stream << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/tarvolin/rendered\">\n";
    for (const QString& entry : entries)
        stream << "    <file>" << entry << "</file>\n";
    stream << "</qresource>\n</RCC>\n";
    return EXIT_SUCCESS;
}
