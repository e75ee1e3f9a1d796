#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

// The image catalogue of all windows: 45 SVG icons with fixed
// names and indexes. Windows take icons from the one catalogue object by index or by name
// ("File\Open"; "File/Open" is accepted as well). Every icon is sharp at any size; its
// disabled state is drawn grey.
class TImageCatalogue
{
public:
    static constexpr int Count = 45;
    static constexpr int TarvolinIconIndex = 39;

    // The one catalogue object.
    static const TImageCatalogue& Instance();

    int Size() const { return Count; }
    // The name of an index ("Item1", "File\Open", ...); empty outside 0..Count-1.
    QString Name(int index) const;
    // The index of a name (letter case ignored), or -1.
    int IndexOf(const QString& name) const;
    // The resource path of the SVG of an index; empty outside 0..Count-1.
    QString FilePath(int index) const;
    // The sizes each entry is drawn for (16 only for 0-6 and 9-17;
    // 16, 24, 32, 48 for the others and also 256 for TarvolinIcon).
    QList<int> DesignSizes(int index) const;

    QIcon Icon(int index) const;
    QIcon Icon(const QString& name) const;
    // Icons of commands added after the indexes were fixed, drawn alike but outside them
    // ("Edit\Undo", "Edit\Redo"); null for a name without a picture.
    QIcon ExtraIcon(const QString& name) const;
    // A pixmap of size × size device-independent pixels at the given device pixel ratio.
    QPixmap Pixmap(int index, int size, qreal devicePixelRatio = 1.0, QIcon::Mode mode = QIcon::Normal) const;

    // TarvolinIcon: the application's icon (window, task bar, About box, desktop entry).
    QIcon ApplicationIcon() const { return Icon(TarvolinIconIndex); }
    // The program's logo, a 700 × 289 picture (About box).
    static QString LogoPath();
    static QSize LogoSize() { return QSize(700, 289); }
    // The logo drawn into an image of the given pixel size.
    static QImage LogoImage(const QSize& size);

    // The grey of a disabled icon, made from its normal picture (alpha kept).
    static QImage Disabled(const QImage& normal);

private:
    TImageCatalogue();
    QStringList FNames;
    QList<QIcon> FIcons;
};
