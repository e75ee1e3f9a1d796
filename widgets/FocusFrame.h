#pragma once

class QAbstractScrollArea;

// Gives a list or a table a focus frame inside its edge while it has the keyboard focus, drawn
// over its contents. The styles show the focus of a view only on its current
// item, so a view that holds no item, or whose current item is out of sight, would take the
// focus unseen.
void ShowFocusFrame(QAbstractScrollArea* view);
