/*
 * Splits a hint at its first bar: "a|b|c" gives tooltip "a", status text "b|c".
 */
#include "ActionHint.h"

#include <QAction>

void SetActionHint(QAction* action, const QString& hint)
{
    action->setToolTip(hint.section(u'|', 0, 0));
    action->setStatusTip(hint.contains(u'|') ? hint.section(u'|', 1) : hint);
}
