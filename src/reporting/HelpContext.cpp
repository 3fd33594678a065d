/*
 * Translates between help context texts, window class names and places in the shipped help.
 * Widgets carry a context text built by helpContextOfKind or helpContextOfStep, and
 * helpTopicOfContext parses it back into a page and anchor, using the same numbers as
 * helpAnchorOfKind and helpAnchorOfStep. Window classes resolve through a fixed table.
 * shippedHelpUrl turns any topic into a local file address under the data folder's help directory,
 * and isShippedHelpUrl recognises such addresses again.
 */
#include "reporting/HelpContext.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFileInfo>

namespace kivo {

namespace {

// Every page and anchor passed in below is plain ASCII, so Latin-1 conversion is enough; the
// default empty anchor means the top of the page.
HelpTopic topic(const char* page, const char* anchor = "")
{
    return {QString::fromLatin1(page), QString::fromLatin1(anchor)};
}

} // namespace

QString helpAnchorOfKind(int itemType)
{
    return QStringLiteral("kind-%1").arg(itemType);
}

QString helpAnchorOfStep(int actionId)
{
    return QStringLiteral("step-%1").arg(actionId);
}

QString helpContextOfKind(int itemType)
{
    return QStringLiteral("kind:%1").arg(itemType);
}

QString helpContextOfStep(int actionId)
{
    return QStringLiteral("step:%1").arg(actionId);
}

HelpTopic helpTopicOfContext(const QString& context)
{
    // Splits at the first colon, so "page:a.html#x:y" keeps "a.html#x:y" as its value; a text
    // without a colon, such as an unset property, gives an empty topic.
    const qsizetype colon = context.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    const QString kind = context.left(colon);
    const QString value = context.mid(colon + 1);
    bool isNumber = false;
    // A non-numeric value leaves isNumber false, so kind and step contexts with such values fall
    // through to the empty result.
    const int number = value.toInt(&isNumber);
    // Example: "kind:12" becomes items.html with the anchor "kind-12", the anchor
    // helpAnchorOfKind(12) produces.
    if (kind == QLatin1String("kind") && isNumber)
        return {QStringLiteral("items.html"), helpAnchorOfKind(number)};
    if (kind == QLatin1String("step") && isNumber)
        return {QStringLiteral("steps.html"), helpAnchorOfStep(number)};
    // The page name is not checked against shippedHelpPages; any non-empty value is taken as it
    // stands.
    if (kind == QLatin1String("page") && !value.isEmpty()) {
        // Splits at the first '#': "faq.html#a#b" gives page faq.html and anchor "a#b", while "#x"
        // gives an empty page, which HelpTopic::isEmpty treats as no topic.
        const qsizetype hash = value.indexOf(QLatin1Char('#'));
        if (hash < 0)
            return {value, {}};
        return {value.left(hash), value.mid(hash + 1)};
    }
    return {};
}

const std::vector<std::pair<QString, HelpTopic>>& windowHelpTopics()
{
    // Built once on the first call and kept for the program's lifetime, so the returned reference
    // stays valid.
    static const std::vector<std::pair<QString, HelpTopic>> table = {
        {QStringLiteral("BuilderWindow"), topic("getting-started.html", "2-place-the-items")},
        {QStringLiteral("ApplicationTypeDialog"),
         topic("getting-started.html", "1-start-a-project")},
        {QStringLiteral("SavePrompt"),
         topic("getting-started.html", "5-save-your-work-and-the-program")},
        {QStringLiteral("TEditItemForm"),
         topic("events-and-steps.html", "the-item-functions-window")},
        {QStringLiteral("TfmFunctions"), topic("events-and-steps.html", "the-functions-window")},
        {QStringLiteral("TGetTextForm"),
         topic("values-and-conditions.html", "where-a-value-comes-from")},
        {QStringLiteral("FormItemPicker"),
         topic("values-and-conditions.html", "references-in-texts")},
        {QStringLiteral("TForm18"), topic("scripting.html")},
        {QStringLiteral("ListItemsDialog"), topic("items.html")},
        {QStringLiteral("CheckListItemsDialog"), topic("items.html")},
        {QStringLiteral("ProgramWindowsDialog"),
         topic("program-settings.html", "windows-and-backgrounds")},
        {QStringLiteral("WindowBackgroundDialog"),
         topic("program-settings.html", "windows-and-backgrounds")},
        {QStringLiteral("ProgramDetailsDialog"),
         topic("program-settings.html", "program-details-and-icon")},
        {QStringLiteral("MainMenuEditor"), topic("program-settings.html", "main-menu")},
        {QStringLiteral("SystemTraySettingsDialog"), topic("program-settings.html", "system-tray")},
        {QStringLiteral("SystemTrayMenuDialog"), topic("program-settings.html", "system-tray")},
        {QStringLiteral("TimerSettingsDialog"), topic("program-settings.html", "timer")},
        {QStringLiteral("SplashScreenDialog"), topic("program-settings.html", "splash-screen")},
        {QStringLiteral("DeployDialog"), topic("program-settings.html", "saving-the-program")},
        {QStringLiteral("DatabaseWizard"), topic("data-applications.html", "starting-one")},
        {QStringLiteral("DeclarationDialog"),
         topic("data-applications.html", "tables-and-user-types")},
        {QStringLiteral("TfmDBSettings"), topic("data-applications.html", "database-steps")},
        {QStringLiteral("FeedBackF"), topic("faq.html")},
        {QStringLiteral("WorkroomView"), topic("faq.html")},
    };
    return table;
}

HelpTopic helpTopicOfWindowClass(const QString& className)
{
    // Linear scan in table order; the name must match exactly, case included, as helpClassName
    // produces it.
    for (const auto& [name, found] : windowHelpTopics())
        if (name == className)
            return found;
    return {};
}

HelpTopic helpContentsTopic()
{
    return topic("index.html");
}

HelpTopic scriptingHelpTopic()
{
    return topic("scripting.html");
}

const std::vector<HelpTopic>& shippedHelpPages()
{
    // Order follows the help's contents.
    static const std::vector<HelpTopic> pages = {
        topic("index.html"),
        topic("getting-started.html"),
        topic("items.html"),
        topic("events-and-steps.html"),
        topic("steps.html"),
        topic("values-and-conditions.html"),
        topic("data-applications.html"),
        topic("program-settings.html"),
        topic("scripting.html"),
        topic("faq.html"),
    };
    return pages;
}

QString shippedHelpFolder()
{
    return Folders::dataFile(QStringLiteral("help/"));
}

QUrl shippedHelpUrl(const HelpTopic& topic)
{
    // Relies on the folder ending with '/', so the page name is appended directly; page "faq.html"
    // with anchor "x" gives a file address ending in help/faq.html#x.
    QUrl url = QUrl::fromLocalFile(shippedHelpFolder() + topic.page);
    // An empty anchor sets no fragment, so the address carries no trailing '#'.
    if (!topic.anchor.isEmpty())
        url.setFragment(topic.anchor);
    return url;
}

bool isShippedHelpUrl(const QUrl& url)
{
    // Web addresses are never shipped help.
    if (!url.isLocalFile())
        return false;
    // QDir drops a trailing slash when it normalises the path, so one is added back; without it a
    // sibling folder such as "help2" would also match the "help" prefix.
    const QString folder = QDir(shippedHelpFolder()).absolutePath() + QLatin1Char('/');
    const QString file = QFileInfo(url.toLocalFile()).absoluteFilePath();
    return file.startsWith(folder);
}

} // namespace kivo
