#pragma once

#include <QObject>
#include <QString>

class QAbstractItemView;

// A short text drawn in an empty list's own area, saying how to begin; it goes as soon as the
// list has an item. The list's accessible description carries the same text while it shows.
class TEmptyListHint : public QObject
{
    Q_OBJECT

public:
    TEmptyListHint(QAbstractItemView* list, const QString& text);

    const QString& Text() const { return FText; }
    // Whether the list is empty, so the text shows.
    bool Showing() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractItemView* FList;
    QString FText;
};
