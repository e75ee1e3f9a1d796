#pragma once

#include <QString>

class QAction;

// Gives an action its hint: the text before "|" is the tooltip, the text after it what the
// status bar shows. A hint without "|" is both.
void SetActionHint(QAction* action, const QString& hint);
