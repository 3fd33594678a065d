#pragma once

#include <QString>
#include <QUrl>

#include <vector>

namespace kivo {

// A place in the help that comes with the builder: a page below the data folder's "help/" and
// an anchor on it (empty for the top of the page).
struct HelpTopic
{
    QString page;
    QString anchor;

    bool isEmpty() const { return page.isEmpty(); }
    bool operator==(const HelpTopic&) const = default;
};

// Widgets that know which help topic stands for them carry it in this dynamic property, as a
// context text (below): the Functions dialog names the chosen step, the designer the selected
// item's kind. F1 looks for it from the focused widget outwards.
inline constexpr const char* kHelpContextProperty = "kivoHelpContext";

// Anchors the help's reference pages carry for every item kind and every step, so that F1 can
// point at the line of the selected item or the chosen step.
QString helpAnchorOfKind(int itemType);
QString helpAnchorOfStep(int actionId);

// Context texts: "kind:<ItemType>", "step:<ActionID>" or "page:<file>[#anchor]".
QString helpContextOfKind(int itemType);
QString helpContextOfStep(int actionId);
HelpTopic helpTopicOfContext(const QString& context);

// The topic of a dialog or window, by its class name (without namespace); empty when the
// table does not know it.
HelpTopic helpTopicOfWindowClass(const QString& className);
// Every entry of that table, for checking that each one leads somewhere.
const std::vector<std::pair<QString, HelpTopic>>& windowHelpTopics();

HelpTopic helpContentsTopic();
// "Pascal Help..." of the script editor.
HelpTopic scriptingHelpTopic();

// The pages of the shipped help in the order of its contents.
const std::vector<HelpTopic>& shippedHelpPages();

// The shipped help's folder (data/help, ending with '/') and the address of a topic in it.
QString shippedHelpFolder();
QUrl shippedHelpUrl(const HelpTopic& topic);
// Whether an address points into the shipped help (these open in the builder's help window).
bool isShippedHelpUrl(const QUrl& url);

} // namespace kivo
