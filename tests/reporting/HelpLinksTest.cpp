// Every place the builder points into its shipped help (F1 for each item kind, each step and
// each dialog, "Pascal Help...", the Help menu) and every link between the help's pages leads
// to a page that exists and to an anchor on it.
#include "designer/ItemCatalogue.h"
#include "functions/ActionCatalogue.h"
#include "platform/Folders.h"
#include "reporting/HelpContext.h"
#include "reporting/HelpPages.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <map>

using namespace kivo;

namespace {

class HelpLinksTest : public ::testing::Test
{
protected:
    // Each test points the builder folder at the build output named by KIVO_OUT_DIR; TearDown
    // clears the override so other tests see the default.
    void SetUp() override { Folders::setBuilderFolderOverride(QStringLiteral(KIVO_OUT_DIR)); }
    void TearDown() override { Folders::setBuilderFolderOverride({}); }

    // Reads each help page once per test and caches it; a page that cannot be opened is cached as
    // empty text, which problemOf reports as missing.
    const QString& page(const QString& name)
    {
        auto known = m_pages.find(name);
        if (known == m_pages.end()) {
            QFile file(shippedHelpFolder() + name);
            const QString text =
                file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            // std::map never moves its nodes on insert, so references returned earlier stay valid
            // while more pages are cached.
            known = m_pages.emplace(name, text).first;
        }
        return known->second;
    }

    // Empty when the topic leads somewhere, else what is wrong.
    std::string problemOf(const HelpTopic& topic)
    {
        if (topic.page.isEmpty())
            return "no page";
        const QString& html = page(topic.page);
        if (html.isEmpty())
            return "missing page " + topic.page.toStdString();
        // A topic without an anchor only needs its page to exist.
        if (topic.anchor.isEmpty())
            return {};
        // The anchor must appear both as an id and as a name attribute; a page with only one of
        // them fails.
        if (!html.contains(QStringLiteral("id=\"%1\"").arg(topic.anchor)) ||
            !html.contains(QStringLiteral("name=\"%1\"").arg(topic.anchor)))
            return "no anchor " + topic.anchor.toStdString() + " on " + topic.page.toStdString();
        return {};
    }

    std::map<QString, QString> m_pages;
};

// Splits an href at its first "#"; a bare "#top" found on faq.html gives {faq.html, top}, while
// "a.html" gives {a.html, empty anchor}.
HelpTopic topicOfLink(const QString& fromPage, const QString& href)
{
    const qsizetype hash = href.indexOf(QLatin1Char('#'));
    const QString file = hash < 0 ? href : href.left(hash);
    return {file.isEmpty() ? fromPage : file, hash < 0 ? QString() : href.mid(hash + 1)};
}

} // namespace

TEST(HelpContextTest, ContextsLeadToTheirTopics)
{
    struct Case
    {
        const char* context;
        HelpTopic topic;
    };
    // Contexts take the forms "kind:N", "step:N" and "page:file" with an optional "#anchor"; a
    // non-numeric kind, an empty string or any other form give an empty topic.
    const Case cases[] = {
        {"kind:1", {QStringLiteral("items.html"), QStringLiteral("kind-1")}},
        {"kind:22", {QStringLiteral("items.html"), QStringLiteral("kind-22")}},
        {"step:0", {QStringLiteral("steps.html"), QStringLiteral("step-0")}},
        {"step:57", {QStringLiteral("steps.html"), QStringLiteral("step-57")}},
        {"page:faq.html", {QStringLiteral("faq.html"), {}}},
        {"page:getting-started.html#4-try-it",
         {QStringLiteral("getting-started.html"), QStringLiteral("4-try-it")}},
        {"kind:x", {}},
        {"", {}},
        {"nonsense", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(helpTopicOfContext(QString::fromLatin1(c.context)), c.topic) << c.context;
    // The context helper and the anchor helper must agree for the same step number.
    EXPECT_EQ(helpTopicOfContext(helpContextOfStep(17)).anchor, helpAnchorOfStep(17));
    EXPECT_EQ(helpTopicOfWindowClass(QStringLiteral("TEditItemForm")),
              (HelpTopic{QStringLiteral("events-and-steps.html"),
                         QStringLiteral("the-item-functions-window")}));
    EXPECT_EQ(helpTopicOfWindowClass(QStringLiteral("TForm18")).page,
              QStringLiteral("scripting.html"));
    // A window class without a registered topic gives an empty one.
    EXPECT_TRUE(helpTopicOfWindowClass(QStringLiteral("QDialog")).isEmpty());
}

TEST_F(HelpLinksTest, EveryItemKindAndEveryOfferedStepHasItsLine)
{
    for (const TItemKind& kind : ItemCatalogue::kinds())
        EXPECT_EQ(problemOf(helpTopicOfContext(helpContextOfKind(kind.code))), "")
            << kind.toolboxLabel.toStdString();
    for (const ActionInfo* action : generalActions())
        EXPECT_EQ(problemOf(helpTopicOfContext(helpContextOfStep(action->id))), "")
            << action->caption.toStdString();
    // Besides the general steps, the steps each item kind offers are checked as well.
    for (const TItemKind& kind : ItemCatalogue::kinds())
        for (const ActionInfo* action : offeredActionsOfKind(kind.code))
            EXPECT_EQ(problemOf(helpTopicOfContext(helpContextOfStep(action->id))), "")
                << action->caption.toStdString();
}

TEST_F(HelpLinksTest, EveryWindowTheMenuAndTheScriptEditorLeadToAPage)
{
    for (const auto& [className, topic] : windowHelpTopics())
        EXPECT_EQ(problemOf(topic), "") << className.toStdString();
    for (const HelpTopic& listed : shippedHelpPages())
        EXPECT_EQ(problemOf(listed), "");
    EXPECT_EQ(problemOf(helpContentsTopic()), "");
    EXPECT_EQ(problemOf(scriptingHelpTopic()), "");
    // Menu entries without a local page name are skipped; the rest must name a shipped file.
    for (const HelpPage menuPage : kHelpPages) {
        const QString local = localHelpPageName(menuPage);
        if (!local.isEmpty()) {
            EXPECT_EQ(problemOf({local, {}}), "") << helpPageName(menuPage);
        }
    }
}

TEST_F(HelpLinksTest, EveryLinkBetweenThePagesLeadsToAPageAndAnchor)
{
    // Captures the value between double quotes; hrefs written with single quotes are not matched.
    static const QRegularExpression hrefs(QStringLiteral("href=\"([^\"]*)\""));
    const QStringList files =
        QDir(shippedHelpFolder()).entryList({QStringLiteral("*.html")}, QDir::Files);
    // At least 10 pages here and more than 50 internal links below keep the test from passing on
    // an empty or wrong folder.
    ASSERT_GE(files.size(), 10);
    int links = 0;
    for (const QString& file : files) {
        auto matches = hrefs.globalMatch(page(file));
        while (matches.hasNext()) {
            const QString href = matches.next().captured(1);
            // Web links, mail links and stylesheets are skipped; every other href must resolve to
            // a help page and anchor.
            if (href.contains(QLatin1String("://")) || href.startsWith(QLatin1String("mailto:")) ||
                href.endsWith(QLatin1String(".css")))
                continue;
            ++links;
            EXPECT_EQ(problemOf(topicOfLink(file, href)), "")
                << file.toStdString() << " links to " << href.toStdString();
        }
    }
    EXPECT_GT(links, 50);
}
