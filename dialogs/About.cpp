#include "About.h"

#include "ErrorReport.h"
#include "ImageCatalogue.h"
#include "MessageBox.h"
#include "ReadableGrey.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <qdrawutil.h>

namespace {

// A panel with a lowered outer and a raised inner bevel.
class TBevelPanel : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        RunReportingErrors([this] {
            QPainter painter(this);
            const QRect outer = rect();
            qDrawShadeRect(&painter, outer, palette(), true, 1);
            qDrawShadeRect(&painter, outer.adjusted(1, 1, -1, -1), palette(), false, 1);
        });
    }
};

// The logo, stretched to fit with its proportions kept, drawn sharp at the screen's scale.
class TLogoView : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        RunReportingErrors([this] {
            QPainter painter(this);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QSizeF picture = TImageCatalogue::LogoSize();
            const qreal scale = qMin(width() / picture.width(), height() / picture.height());
            const QSizeF drawn = picture * scale;
            const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2), drawn);
            // Drawn anew only when its size in pixels changes, not on every paint.
            const qreal ratio = devicePixelRatioF();
            const QSize pixels = (drawn * ratio).toSize();
            if (FLogo.size() != pixels) {
                FLogo = TImageCatalogue::LogoImage(pixels);
                FLogo.setDevicePixelRatio(ratio);
            }
            painter.drawImage(target, FLogo);
        });
    }

private:
    QImage FLogo;
};

} // namespace

QString FormatVersionText(const TExeVersion& version)
{
    return QString::asprintf("Version. %d.%d.%d", version.Major, version.Minor, version.Release);
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent,
              Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                  | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("バージョン情報"));
    setModal(true);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(349, 185);

    // Text in grey, small as the form's 8-point font.
    QFont smallFont = font();
    smallFont.setPointSize(8);
    setFont(smallFont);
    // The grey of the theme (its disabled text), as dark or as light as it must be to read.
    QPalette greyText = palette();
    greyText.setColor(QPalette::WindowText,
                      ReadableGrey::On(palette().color(QPalette::Disabled, QPalette::WindowText),
                                       palette().color(QPalette::Window), palette().color(QPalette::WindowText)));

    Panel1 = new TBevelPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 13, 329, 129);

    ProgramLogo = new TLogoView(Panel1);
    ProgramLogo->setObjectName(QStringLiteral("ProgramLogo"));
    ProgramLogo->setGeometry(72, 0, 241, 108);

    ImageIcon = new QLabel(Panel1);
    ImageIcon->setObjectName(QStringLiteral("ImageIcon"));
    ImageIcon->setGeometry(26, 48, 48, 48);
    ImageIcon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Version = new QLabel(QStringLiteral("Version. 0.0.0"), Panel1);
    Version->setObjectName(QStringLiteral("Version"));
    Version->setPalette(greyText);
    Version->move(127, 95);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setGeometry(135, 152, 75, 25);
    OKButton->setDefault(true);
    OKButton->setAutoDefault(true);
    OKButton->setFocus();
    // OK, Enter and Esc all close the box (Esc rejects, as a cancel button).
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    FormCreate();
}

void TAboutBox::FormCreate()
{
    Version->setText(FormatVersionText(GetExeVersion()));
    Version->adjustSize();

    // The application's own icon, 48 × 48, not stretched.
    QIcon icon = QApplication::windowIcon();
    if (icon.isNull())
        icon = TImageCatalogue::Instance().ApplicationIcon();
    ImageIcon->setPixmap(icon.pixmap(QSize(48, 48), devicePixelRatioF()));
    ImageIcon->setFixedSize(48, 48);
}

void TAboutBox::showEvent(QShowEvent* event)
{
    RunReportingErrors([&] {
        QDialog::showEvent(event);
        // Sharp at the screen's scale, which is known once the box has a screen.
        QIcon icon = QApplication::windowIcon();
        if (icon.isNull())
            icon = TImageCatalogue::Instance().ApplicationIcon();
        ImageIcon->setPixmap(icon.pixmap(QSize(48, 48), devicePixelRatioF()));
        if (parentWidget())
            CenterOverWindow(this, parentWidget());
    });
}
