#pragma once

#include "ItemColours.h"
#include "PaintRecorder.h"

#include <QAbstractItemView>
#include <QStyleOptionViewItem>
#include <QTest>

// The texts a list's delegate paints for one item, each with the background it lands on.
struct TPaintedText
{
    QString Text;
    QColor Colour;
    QColor Background;
};

// Paints row of list with its delegate, as the list would in the given selection state (the
// drop mark, the item under the pointer and the keyboard focus are the window's and the list's
// own state).
inline std::vector<TPaintedText> PaintItem(QAbstractItemView* list, int row, bool selected)
{
    const QModelIndex index = list->model()->index(row, 0);
    QStyleOptionViewItem option;
    option.initFrom(list->viewport());
    option.rect = list->visualRect(index);
    option.widget = list;
    if (selected)
        option.state |= QStyle::State_Selected;
    QWidget* viewport = list->viewport();
    TPaintRecorder recorder(viewport->size(), viewport->palette().color(viewport->backgroundRole()));
    QPainter painter(&recorder);
    painter.setFont(list->font());
    list->itemDelegate()->paint(&painter, option, index);
    painter.end();
    std::vector<TPaintedText> texts;
    for (const TPaintRecorder::TText& text : recorder.Texts())
        texts.push_back({text.Text, text.Colour, recorder.BackgroundAt(text.Inside)});
    return texts;
}

// Every text painted for the item reads at ItemColours::MinimumContrast or better.
inline void VerifyReadable(const std::vector<TPaintedText>& texts)
{
    QVERIFY(!texts.empty());
    for (const TPaintedText& text : texts) {
        const double contrast = ItemColours::ContrastRatio(text.Colour, text.Background);
        QVERIFY2(contrast >= ItemColours::MinimumContrast,
                 qPrintable(QStringLiteral("「%1」 %2 on %3: %4:1")
                                .arg(text.Text, text.Colour.name(), text.Background.name())
                                .arg(contrast, 0, 'f', 2)));
    }
}
