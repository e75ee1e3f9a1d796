#include "AccessibleNames.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpression>

namespace {

// A caption as it is read: without its access key ("編集(&E)..." is read "編集...") and
// without the colon that ends a label.
QString Spoken(QString text)
{
    static const QRegularExpression accessKey(QStringLiteral("\\(&.\\)"));
    text.remove(accessKey);
    text.remove(u'&');
    text = text.trimmed();
    while (text.endsWith(u'：') || text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// The caption of a label, or of the first label a header widget holds directly.
QString LabelText(QWidget* widget)
{
    auto* label = qobject_cast<QLabel*>(widget);
    if (!label && widget)
        label = widget->findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    if (!label || label->buddy() || label->text().trimmed().isEmpty())
        return {};
    return Spoken(label->text());
}

// The label that comes before widget in its parent's layout, in reading order; a list under a
// header (a bar with its title) is found one level up.
QString LabelBefore(const QWidget* widget)
{
    for (int level = 0; level < 2 && widget; ++level, widget = widget->parentWidget()) {
        const QWidget* parent = widget->parentWidget();
        QLayout* layout = parent ? parent->layout() : nullptr;
        const int index = layout ? layout->indexOf(const_cast<QWidget*>(widget)) : -1;
        for (int i = index - 1; i >= 0; --i) {
            QLayoutItem* item = layout->itemAt(i);
            const QString text = LabelText(item ? item->widget() : nullptr);
            if (!text.isEmpty())
                return text;
        }
    }
    return {};
}

QString NameFor(const QWidget* widget)
{
    QString name = LabelBefore(widget);
    if (name.isEmpty())
        name = Spoken(widget->toolTip().section(u'\n', 0, 0));
    if (name.isEmpty())
        name = Spoken(widget->statusTip());
    if (name.isEmpty()) {
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            name = edit->placeholderText();
    }
    return name;
}

bool NeedsName(QWidget* widget)
{
    // A spin box's or combo box's own field and a table's header are read with their control.
    if (!widget->accessibleName().isEmpty() || qobject_cast<QHeaderView*>(widget)
        || qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) || qobject_cast<QComboBox*>(widget->parentWidget()))
        return false;
    const bool reachable = widget->focusPolicy() & Qt::TabFocus;
    if (!reachable && !qobject_cast<QAbstractItemView*>(widget))
        return false;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return !accessible || accessible->text(QAccessible::Name).trimmed().isEmpty();
}

class TWindowWatcher : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow())
                AccessibleNames::NameControls(widget);
        }
        return false;
    }
};

} // namespace

namespace AccessibleNames {

void NameControls(QWidget* window)
{
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        if (!NeedsName(widget))
            continue;
        widget->setAccessibleName(NameFor(widget));
        // What the pointer's tip tells, the reader tells after the name.
        if (widget->accessibleDescription().isEmpty())
            widget->setAccessibleDescription(widget->toolTip());
    }
}

void InstallForEveryWindow()
{
    // The application owns the watcher, so that it ends with it.
    qApp->installEventFilter(new TWindowWatcher(qApp));
}

} // namespace AccessibleNames
