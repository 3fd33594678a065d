#pragma once

#include "engine/ComponentReference.h"
#include "engine/ProgramHost.h"
#include "formula/FormulaValue.h"

#include <QByteArray>
#include <QString>

namespace kivo {

class TKivoAction;
struct StepContext;
struct TValueSlot;

// How a step uses a slot's value.
enum class SlotUse {
    Text,
    // A local path: placeholders such as "[My Documents]\" resolved, "\" read as a separator.
    FileName,
    // A whole number: anything else fails the step.
    Number,
    // A number that may have decimals, after a point or a comma; given on with a point.
    Decimal,
};

// The part of the text the slot asks for, framed with its prefix and suffix. A start text that
// does not occur starts the copy at the beginning; a stop text that does not occur after the
// start copies to the end. Searches are case-sensitive.
QString applySubText(const QString& text, const TValueSlot& slot);

// A text file's bytes: UTF-8 (with or without a byte order mark), or Windows-1252 when they are
// not valid UTF-8. Line breaks at the very end are dropped.
QString decodeTextFile(const QByteArray& bytes);

// A path as typed in a step: placeholders resolved, "\" taken as a folder separator, a leading
// "~" the user's home folder.
QString localPath(const QString& typed);

// Resolves the values of one step's slots and references. Every failure raises StepError.
class ValueResolver
{
public:
    explicit ValueResolver(StepContext& context);

    QString resolve(const TKivoAction& action, int slot, SlotUse use);
    // A value source kept outside the step's slots (an email attachment).
    QString resolve(const TValueSlot& source, SlotUse use);
    // An item's current value; "ProgramForm" gives the program's title.
    QString componentValue(const ComponentReference& reference, ValueForm form);
    // "[[Window.Item]]" references in a text typed in the step replaced by the items' values,
    // "[[=Name]]" by the program values.
    QString substituteReferences(const QString& text);
    // A formula's result. A formula that does not parse or gives an error value fails the step
    // with a reason in plain words that names `where` ("value 1", "the condition").
    formula::FormulaValue calculate(const QString& formula, const QString& where);
    // A formula's result, error values included (#NAME? for a text that is no formula).
    formula::FormulaValue evaluate(const QString& formula);
    // An item's value as formulas see it: a number when it holds one, a date selector's or
    // calendar's date as a date number, the text otherwise; #REF! for an item that does not
    // exist.
    formula::FormulaValue formulaItemValue(const QString& reference);
    // A program value; nothing when it was never set.
    std::optional<QString> programValue(const QString& name);
    void setProgramValue(const QString& name, const QString& value, bool keep);
    // The window holding an item stored by name alone: the event's own window first, then the
    // windows in project order.
    QString windowOfItem(const QString& itemName) const;
    // The window a step names, or the program's main window when it names none.
    QString windowOrMain(const QString& window) const;
    // The number in a text, or a failure naming what it was for.
    static long long wholeNumber(const QString& text, const QString& what);
    // The number in a text whose decimals follow a point or a comma, written with a point.
    static QString decimalNumber(const QString& text, const QString& what);

private:
    QString rawValue(const TValueSlot& slot, SlotUse use);
    QString readLocation(const TValueSlot& slot);
    QString readFile(const QString& path);

    StepContext& m_context;
    // The slot being resolved, for the reasons of formula errors.
    int m_slot = 0;
};

} // namespace kivo
