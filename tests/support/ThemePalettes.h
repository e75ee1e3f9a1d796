#pragma once

#include <QPalette>
#include <QString>
#include <QStyle>
#include <QStyleFactory>
#include <memory>

// The palettes the program is drawn in by the tests of its looks: Fusion's light one, a dark
// one as a desktop theme tool gives it (its "darker" scheme) and a high-contrast one.
inline QPalette ThemePalette(const QString& name)
{
    if (name == u"light") {
        std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        return fusion->standardPalette();
    }
    QPalette palette;
    const auto set = [&palette](QPalette::ColorRole role, const char* active, const char* disabled = nullptr) {
        palette.setColor(QPalette::Active, role, QColor(QLatin1String(active)));
        palette.setColor(QPalette::Inactive, role, QColor(QLatin1String(active)));
        palette.setColor(QPalette::Disabled, role, QColor(QLatin1String(disabled ? disabled : active)));
    };
    if (name == u"dark") {
        set(QPalette::WindowText, "#ffffff", "#808080");
        set(QPalette::Button, "#424245");
        set(QPalette::Light, "#979797");
        set(QPalette::Midlight, "#5e5c5b");
        set(QPalette::Dark, "#302f2e");
        set(QPalette::Mid, "#4a4947");
        set(QPalette::Text, "#ffffff", "#808080");
        set(QPalette::BrightText, "#ffffff");
        set(QPalette::ButtonText, "#ffffff", "#808080");
        set(QPalette::Base, "#3d3d3d", "#302f2e");
        set(QPalette::Window, "#222020");
        set(QPalette::Shadow, "#e7e4e0");
        set(QPalette::Highlight, "#12608a");
        set(QPalette::HighlightedText, "#f9f9f9");
        set(QPalette::Link, "#0986d3");
        set(QPalette::AlternateBase, "#5c5b5a");
        set(QPalette::ToolTipBase, "#3f3f36");
        set(QPalette::ToolTipText, "#ffffff");
        set(QPalette::PlaceholderText, "#a0a0a0");
        return palette;
    }
    // High contrast: white on black, a cyan highlight with black text, green for what is off.
    set(QPalette::WindowText, "#ffffff", "#3ff23f");
    set(QPalette::Button, "#000000");
    set(QPalette::Light, "#ffffff");
    set(QPalette::Midlight, "#c0c0c0");
    set(QPalette::Dark, "#808080");
    set(QPalette::Mid, "#c0c0c0");
    set(QPalette::Text, "#ffffff", "#3ff23f");
    set(QPalette::BrightText, "#ffffff");
    set(QPalette::ButtonText, "#ffffff", "#3ff23f");
    set(QPalette::Base, "#000000");
    set(QPalette::Window, "#000000");
    set(QPalette::Shadow, "#ffffff");
    set(QPalette::Highlight, "#1aebff");
    set(QPalette::HighlightedText, "#000000");
    set(QPalette::Link, "#ffff00");
    set(QPalette::AlternateBase, "#000000");
    set(QPalette::ToolTipBase, "#000000");
    set(QPalette::ToolTipText, "#ffffff");
    set(QPalette::PlaceholderText, "#3ff23f");
    return palette;
}
