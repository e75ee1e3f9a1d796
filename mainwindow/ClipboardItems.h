#pragma once

#include <QStringList>

class QMimeData;

// The files and folders on the clipboard as file managers put them there: the list of URLs
// ("text/uri-list") that most of them write, or GTK file managers' own form
// ("x-special/gnome-copied-files": "copy" or "cut", then one URL a line). A cut is taken like
// a copy: the items are renamed where they are, never moved elsewhere. Only local files count,
// in the clipboard's order; each one once.
QStringList ClipboardItems(const QMimeData* mime);
