#pragma once

#include <QString>
#include <QtGlobal>

class QMimeData;
class QObject;

// Drags of items between the program's own lists. The drag data names the list the drag
// began in; a drop handler reads its source from there (a drag sent by a test, or one that
// another process started, has no QDrag source to ask).
namespace ListDrag {

// The drag data's type: drags of this type never carry files.
inline constexpr char MimeType[] = "application/x-tarvolin-list-item";

// The distance the pointer must move before a drag starts, and between two scroll steps.
inline constexpr int Threshold = 5;

QMimeData* NewMimeData(const QObject* list);

// The list a drag came from, as far as its data tells.
struct TSource
{
    // The list's object name ("ControlListVariable"); empty when the drag is not from one
    // of this process's lists.
    QString Name;
    quintptr Key = 0;

    bool IsList() const { return Key != 0; }
    bool Is(const QObject* list) const;
};
TSource SourceOf(const QMimeData* mime);

} // namespace ListDrag
