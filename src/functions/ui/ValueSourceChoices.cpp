/*
 * Builds the component list of a value-source dialog from a per-kind table of item kinds and
 * caption prefixes. The table for the value kind is walked in order, and each kind's items are
 * fetched with itemsOfKinds, so the list groups items kind by kind. Text kinds also get the
 * program's title as a last line.
 */
#include "functions/ui/ValueSourceChoices.h"

#include "functions/ActionCatalogue.h"
#include "functions/ComponentReference.h"
#include "model/GlobalValuesU.h"

#include <utility>
#include <vector>

namespace kivo {

namespace {

using KindPrefix = std::pair<int, const char*>;

// The tables are built once, on the first call. Number and date value kinds get their own tables,
// and every other value kind gets the text table. A Text List and a Radio Button Group appear in
// both the number and the text tables.
const std::vector<KindPrefix>& prefixesFor(int valueKind)
{
    static const std::vector<KindPrefix> kDate{{kItemCalendar, "Calendar: "},
                                               {kItemDateSelector, "Date Selector: "}};
    static const std::vector<KindPrefix> kNumber{{kItemNumberSelector, "Number Field: "},
                                                 {kItemTextList, "Text List: "},
                                                 {kItemRadioGroup, "Radio Button Group: "},
                                                 {kItemTrackBar, "Track Bar: "},
                                                 {kItemDBGrid, "DB Grid(Selected Index): "}};
    // A Calendar and a Number Field read as text keep the names the lists always gave them.
    static const std::vector<KindPrefix> kText{{kItemTextField, "Text Field: "},
                                               {kItemDropDown, "Drop Down Menu: "},
                                               {kItemTextBox, "Text Box: "},
                                               {kItemTextList, "Text List: "},
                                               {kItemRadioGroup, "Radio Button Group: "},
                                               {kItemWebBrowser, "Web Browser: "},
                                               {kItemCalendar, "Date Selector: "},
                                               {kItemNumberSelector, "Number Field: "}};
    switch (valueKind) {
    case kValueNumber:
        return kNumber;
    case kValueDate:
        return kDate;
    default:
        return kText;
    }
}

} // namespace

QList<ComponentChoice> componentChoicesFor(const TProject& project, int valueKind)
{
    QList<ComponentChoice> choices;
    for (const auto& [kind, prefix] : prefixesFor(valueKind)) {
        // Each line shows the prefix before the reference and stores the bare reference: a Text
        // Field whose reference is R reads "Text Field: R" and stores R.
        for (const TComponentRef& item : itemsOfKinds(project, {kind}))
            choices.append({QString::fromLatin1(prefix) + item.reference(), item.reference()});
    }
    if (valueKind != kValueNumber && valueKind != kValueDate)
        choices.append({QString::fromLatin1(kProgramTitleCaption),
                        QString::fromLatin1(kProgramFormReference)});
    return choices;
}

} // namespace kivo
