#pragma once

#include "reporting/HelpContext.h"

#include <QObject>

#include <functional>

class QWidget;

namespace kivo {

// F1 anywhere in the builder: opens the help page for where the user is, in the builder's own
// help window. The place is found from the focused widget outwards: a widget's own help
// context (kHelpContextProperty: the step chosen in the Functions dialog, ...), else the
// dialog or window it belongs to (windowHelpTopics), and for the main window the selected
// item's kind.
class ContextHelp : public QObject
{
    Q_OBJECT

public:
    // Installs F1 on the whole application for as long as this object lives.
    explicit ContextHelp(QObject* parent = nullptr);
    ~ContextHelp() override;

    // The main window's context while the designer shows it: the selected item's kind
    // (helpContextOfKind), empty when nothing is selected.
    std::function<QString()> designerContext;

    // The topic for a widget that has the focus.
    HelpTopic topicFor(const QWidget* widget) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The class name a widget's help is looked up by: its class without the namespace.
QString helpClassName(const QWidget* widget);

} // namespace kivo
