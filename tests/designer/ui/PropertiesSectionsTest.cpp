/*
 * Tests the folding sections of the properties area inside a shown builder window. There are three
 * sections — header, geometry and kind panel — and each is a checkable button above a block. Each
 * test uses select to render and select a single fresh item, folds or unfolds sections by clicking
 * their buttons or calling setSectionExpanded, and then checks visibility, widget positions and
 * field contents. The kind section keeps no panel while folded: unfolding builds one for the
 * current selection from the working copy. The ShownBuilder base supplies m_window, m_project and
 * m_state, set up by showBuilder and closed by closeBuilder.
 */
#include "designer/ItemCatalogue.h"
#include "designer/ui/BuilderWindow.h"
#include "designer/ui/DesignSurface.h"
#include "designer/ui/PropertiesArea.h"
#include "designer/ui/panels/KindPanel.h"

#include "DesignerTestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <vector>

using namespace kivo;
using namespace kivo::test;

// Registers Section with the meta-type system so it can serve as a QTest data column.
Q_DECLARE_METATYPE(kivo::PropertiesArea::Section)

class PropertiesSectionsTest : public QObject, protected ShownBuilder
{
    Q_OBJECT

private:
    PropertiesArea* area() { return m_window->properties(); }
    DesignSurface* surface() { return m_window->surface(); }

    // Every kind panel the area has made that a user could see now.
    QList<KindPanel*> visiblePanels()
    {
        QList<KindPanel*> shown;
        // findChildren searches recursively, so panels from earlier selections that still exist
        // are found too. The isVisible test keeps only the panels actually on screen.
        for (KindPanel* panel : area()->findChildren<KindPanel*>())
            if (panel->isVisible())
                shown << panel;
        return shown;
    }

    // The tops of the section buttons and blocks after the given section, in the area's
    // coordinates: what must move when the section folds.
    std::vector<int> topsBelow(PropertiesArea::Section which)
    {
        std::vector<int> tops;
        // Walks the section values as integers from the one after which up to kKindSection, so the
        // sections must be numbered consecutively with the kind section last. Folding kKindSection
        // therefore yields an empty vector: nothing lies below it.
        for (int s = which + 1; s <= PropertiesArea::kKindSection; ++s) {
            const auto section = static_cast<PropertiesArea::Section>(s);
            for (QWidget* widget : {static_cast<QWidget*>(area()->sectionButton(section)),
                                    area()->sectionBlock(section)})
                tops.push_back(widget->mapTo(area(), QPoint(0, 0)).y());
        }
        return tops;
    }

    // Works on a copy it takes by value. For example, {100, 120} shifted by -40 gives {60, 80}.
    static std::vector<int> shifted(std::vector<int> tops, int by)
    {
        for (int& top : tops)
            top += by;
        return tops;
    }

    void clickSection(PropertiesArea::Section which)
    {
        QAbstractButton* button = area()->sectionButton(which);
        // Clicks 40 pixels in and halfway down, which lands inside the button whatever its height.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(40, button->height() / 2));
    }

    void select(int kind)
    {
        // Clears the selection before the array is replaced, so the old item's working copy is not
        // written into the new array.
        surface()->ClearSelection();
        m_project->ArrWindows[0].ArrItems = {
            storedItem(kind, QStringLiteral("Item1"), catalogueBounds(kind, {20, 20}))};
        // Reopening window 0 renders the new item before it is selected.
        m_window->openWindow(0);
        surface()->SelectByIndex(0);
    }

private Q_SLOTS:
    void initTestCase() { prepareDesignerTests(); }
    void init() { QVERIFY(showBuilder()); }
    void cleanup() { closeBuilder(); }

    void foldingABlockMovesWhatIsBelowByItsHeight_data()
    {
        QTest::addColumn<PropertiesArea::Section>("section");
        QTest::newRow("name and type") << PropertiesArea::kHeaderSection;
        QTest::newRow("position and size") << PropertiesArea::kGeometrySection;
        QTest::newRow("kind panel") << PropertiesArea::kKindSection;
    }

    // Folding a block must move every button and block below it up by exactly the block's height,
    // and unfolding must restore the same tops. QTRY waits for the layout to settle.
    void foldingABlockMovesWhatIsBelowByItsHeight()
    {
        QFETCH(PropertiesArea::Section, section);
        select(kItemButton);
        QWidget* block = area()->sectionBlock(section);
        QTRY_VERIFY(block->isVisible());
        const int height = block->height();
        QVERIFY(height > 0);
        const std::vector<int> before = topsBelow(section);

        clickSection(section);
        QVERIFY(!area()->sectionExpanded(section));
        QVERIFY(!area()->sectionButton(section)->isChecked());
        QTRY_VERIFY(block->isHidden());
        QTRY_COMPARE(topsBelow(section), shifted(before, -height));

        clickSection(section);
        QVERIFY(area()->sectionExpanded(section));
        QTRY_VERIFY(block->isVisible());
        // After unfolding, the block must come back at its original height, not just become
        // visible.
        QTRY_COMPARE(block->height(), height);
        QTRY_COMPARE(topsBelow(section), before);
    }

    void aFoldedKindSectionShowsNoPanelUntilOpened()
    {
        select(kItemButton);
        // With the section open, exactly one kind panel is visible.
        QCOMPARE(visiblePanels().size(), 1);
        // Folding the kind section hides its panel and drops it: kindPanel becomes null.
        area()->setSectionExpanded(PropertiesArea::kKindSection, false);
        QVERIFY(visiblePanels().isEmpty());
        QCOMPARE(area()->kindPanel(), nullptr);

        // Selecting while folded makes no panel visible, neither the new kind's nor the old.
        select(kItemLabel);
        QVERIFY(visiblePanels().isEmpty());
        QCOMPARE(area()->kindPanel(), nullptr);
        // The folded section's title still says what it holds.
        QCOMPARE(area()->kindTitle()->text(), ItemCatalogue::kind(kItemLabel)->panelTitle);

        // Clicking the folded section's button unfolds it and builds the panel for the label, the
        // kind selected now.
        clickSection(PropertiesArea::kKindSection);
        const QList<KindPanel*> shown = visiblePanels();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first()->kind(), int(kItemLabel));
        QCOMPARE(area()->kindPanel(), shown.first());
        // The panel shows the item it was opened for, not what it held when last shown.
        m_state->CurrentItem.Caption = QStringLiteral("changed while folded");
        // Folding and unfolding again rebuilds the panel from the working copy, so the caption
        // edited directly above shows in the new panel.
        area()->setSectionExpanded(PropertiesArea::kKindSection, false);
        area()->setSectionExpanded(PropertiesArea::kKindSection, true);
        auto* caption = area()->kindPanel()->findChild<QLineEdit*>(QStringLiteral("Caption"));
        QVERIFY(caption);
        QCOMPARE(caption->text(), QStringLiteral("changed while folded"));

        // With nothing selected the window's panel comes back.
        surface()->ClearSelection();
        // The explicit refresh after clearing the selection brings back the window's own
        // attributes panel.
        area()->refresh();
        QCOMPARE(area()->kindPanel()->objectName(), QStringLiteral("Window Attributes"));
        QCOMPARE(visiblePanels().size(), 1);
    }

    void sectionsFoldIndependently()
    {
        select(kItemButton);
        // Folds only the two upper sections; the kind section stays open, so one panel is still
        // visible.
        area()->setSectionExpanded(PropertiesArea::kHeaderSection, false);
        area()->setSectionExpanded(PropertiesArea::kGeometrySection, false);
        QVERIFY(area()->sectionBlock(PropertiesArea::kHeaderSection)->isHidden());
        QVERIFY(area()->sectionBlock(PropertiesArea::kGeometrySection)->isHidden());
        QCOMPARE(visiblePanels().size(), 1);
        // Folded fields still follow the selection, so unfolding shows current values.
        select(kItemLabel);
        // Unfolding the header after a new selection must show the new item's name and type, not
        // the old ones.
        area()->setSectionExpanded(PropertiesArea::kHeaderSection, true);
        QCOMPARE(area()->nameField()->text(), QStringLiteral("Item1"));
        QCOMPARE(area()->typeLabel()->text(), ItemCatalogue::kind(kItemLabel)->typeName);
    }
};

QTEST_MAIN(PropertiesSectionsTest)
#include "PropertiesSectionsTest.moc"
