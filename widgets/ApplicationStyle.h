#pragma once

#include <QProxyStyle>

// The program's style: the desktop's own (or the one -style names), except that the pictures
// of the overflow buttons of tool bars and the menu bar are read only when first drawn. Every
// tool bar and menu bar asks for them as it is made, though they show only when the window is
// too narrow; reading them loads every image-format plug-in Qt has (six libraries, and 4.7 of
// the 133 million instructions the window took to its first idle moment).
class TApplicationStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // base: the style asked for the pictures; null for the desktop's style.
    explicit TApplicationStyle(QStyle* base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};
