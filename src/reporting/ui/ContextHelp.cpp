/*
 * Opens context help on F1 by filtering every event of the application. The filter reacts only to
 * an unmodified F1 press on a widget, swallows it inside the help window, and otherwise asks
 * topicFor. That walks from the widget through its parents and stops at the first topic found: the
 * widget's own context property, then the designer callback on the main window, then the
 * window-class table, falling back to the contents page.
 */
#include "reporting/ui/ContextHelp.h"

#include "reporting/ui/HelpWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace kivo {

ContextHelp::ContextHelp(QObject* parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

ContextHelp::~ContextHelp()
{
    // The application object may already be gone when this object is destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
}

QString helpClassName(const QWidget* widget)
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    // Example: "kivo::FeedBackF" gives "FeedBackF".
    return colons < 0 ? name : name.mid(colons + 2);
}

HelpTopic ContextHelp::topicFor(const QWidget* widget) const
{
    for (const QWidget* at = widget; at; at = at->parentWidget()) {
        const HelpTopic own = helpTopicOfContext(at->property(kHelpContextProperty).toString());
        if (!own.isEmpty())
            return own;
        const QString className = helpClassName(at);
        if (className == QLatin1String("BuilderWindow") && designerContext) {
            const HelpTopic selected = helpTopicOfContext(designerContext());
            if (!selected.isEmpty())
                return selected;
        }
        const HelpTopic ofWindow = helpTopicOfWindowClass(className);
        if (!ofWindow.isEmpty())
            return ofWindow;
    }
    return helpContentsTopic();
}

bool ContextHelp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift+F1, Ctrl+F1 and other combinations pass through untouched.
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    // Inside the help window F1 has nothing more to show.
    for (const QWidget* at = widget; at; at = at->parentWidget())
        if (qobject_cast<const HelpWindow*>(at))
            return true;
    // Returning true consumes the press, so the focused widget never sees F1.
    HelpWindow::showTopic(topicFor(widget));
    return true;
}

} // namespace kivo
