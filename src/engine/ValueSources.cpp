/*
 * Turns one value slot of a step into text. The slot's source fetches the raw value from typed
 * text, an item, a file, an internet address, a formula or the registry. The value is then cut and
 * framed, and finally converted for its use as a path, a whole number or a decimal. ValueResolver
 * reaches items, windows, settings, the registry and program values through the StepContext it
 * holds. It remembers which slot is being resolved so formula errors can name it. Formulas see
 * items and program values through StepFormulaEnvironment, which calls back into the resolver, and
 * every failure throws StepError.
 */
#include "engine/ValueSources.h"

#include "bundle/TravellingFiles.h"

#include "engine/NetworkTransfers.h"
#include "engine/ProgramValues.h"
#include "engine/StepContext.h"
#include "engine/StepError.h"
#include "formula/Formula.h"
#include "functions/ValueSlot.h"
#include "model/ActionsU.h"
#include "model/DecimalNumbers.h"
#include "model/GlobalFunctionsU.h"
#include "model/GlobalValuesU.h"
#include "model/ItemU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

namespace kivo {

namespace {

// A value defined directly or read from an item needs only two keys; the full slot, with the
// keys the action uses for something else sorted out, only matters for the other sources. Steps
// run by the thousand, so the common case stays cheap.
TValueSlot readSlot(const TKivoAction& action, int slot)
{
    // Only sources from kSourceFile to kSourceRegistry take the full readValueSlot path; the
    // others are built here from two keys.
    const int source = action.ParamsI.value(slotKey(slot, kSlotSource));
    if (source >= kSourceFile && source <= kSourceRegistry)
        return readValueSlot(action, slot);
    TValueSlot result;
    // Any other source number that is neither an item nor a calculation is treated as a directly
    // typed value.
    result.source =
        source == kSourceComponent || source == kSourceCalculation ? source : kSourceDirect;
    result.value = action.ParamsS.value(slotKey(slot, kSlotValue));
    return result;
}

QString describe(const ComponentReference& reference)
{
    // For example, window "Main" and item "Total" give "Main.Total" in messages.
    return reference.window + QLatin1Char('.') + reference.item;
}

} // namespace

QString applySubText(const QString& text, const TValueSlot& slot)
{
    // Without subTextOnly the whole text is kept, but the prefix and suffix below are still added
    // when asked for.
    QString part = text;
    if (slot.subTextOnly) {
        // Worked example: text "a=1;b=2", start after "b=" is found at 4, so start is 6; ";" does
        // not occur from 6 on, so end is 7 and the part is "2".
        qsizetype start = 0;
        if (!slot.startAtBeginning && !slot.startAfterText.isEmpty()) {
            const qsizetype found = text.indexOf(slot.startAfterText);
            if (found >= 0)
                start = found + slot.startAfterText.size();
        }
        qsizetype end = text.size();
        if (!slot.copyToEnd && !slot.stopAtText.isEmpty()) {
            // The stop text is searched only from the start position, so a stop text that occurs
            // only before the start text copies to the end.
            const qsizetype found = text.indexOf(slot.stopAtText, start);
            if (found >= 0)
                end = found;
        }
        part = text.mid(start, end - start);
    }
    if (slot.addPrefix)
        part.prepend(slot.prefixText);
    if (slot.addSuffix)
        part.append(slot.suffixText);
    return part;
}

QString decodeTextFile(const QByteArray& bytes)
{
    QByteArray content = bytes;
    // Drops the three-byte UTF-8 byte order mark before decoding, so it never shows as a character
    // at the start of the value.
    if (content.startsWith("\xEF\xBB\xBF"))
        content.remove(0, 3);
    // Any invalid UTF-8 sequence sets the error flag, and then the whole content is decoded the
    // other way instead of keeping a partly broken result.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(content);
    if (utf8.hasError())
        text = fromAnsi(content);
    // Only breaks at the very end go, so "a\r\n\r\n" becomes "a" while line breaks inside the text
    // stay.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

QString localPath(const QString& typed)
{
    QString path = ExpandPathPlaceholders(typed.trimmed());
    // Separators are turned into "/" after placeholders are expanded, so backslashes that a
    // placeholder brings in are turned as well.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // What a user of this platform types for their home folder.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path.replace(0, 1, QDir::homePath());
    // A portable program uses its user's copy of a file it carried from the builder's machine.
    return path.isEmpty() ? path : TravellingFiles::resolve(QDir::cleanPath(path));
}

ValueResolver::ValueResolver(StepContext& context) : m_context(context) {}

QString ValueResolver::resolve(const TKivoAction& action, int slot, SlotUse use)
{
    // The slot number is kept only during this call and set back to 0, so the other resolve
    // overload makes formula errors name "the value".
    m_slot = slot;
    const QString value = resolve(readSlot(action, slot), use);
    m_slot = 0;
    return value;
}

QString ValueResolver::resolve(const TValueSlot& source, SlotUse use)
{
    // Order matters: the raw value is cut by the sub-text rules first, and only the cut part is
    // made a path or parsed as a number.
    QString value = rawValue(source, use);
    if (source.source >= kSourceFile)
        value = applySubText(value, source);
    if (use == SlotUse::FileName)
        value = localPath(value);
    else if (use == SlotUse::Number)
        value = QString::number(wholeNumber(value, QStringLiteral("The value")));
    else if (use == SlotUse::Decimal)
        value = decimalNumber(value, QStringLiteral("The value"));
    return value;
}

QString ValueResolver::rawValue(const TValueSlot& slot, SlotUse use)
{
    switch (slot.source) {
    case kSourceDirect:
        // For numeric uses a typed value is taken as it stands, with no "[[...]]" substitution,
        // and is then parsed as a number by resolve.
        return use == SlotUse::Number || use == SlotUse::Decimal ? slot.value
                                                                 : substituteReferences(slot.value);
    case kSourceComponent: {
        const auto reference = parseComponentReference(slot.value);
        if (!reference)
            throw StepError(QStringLiteral("\"%1\" does not name an item.").arg(slot.value));
        // Numeric uses ask the host for the item's value in number form, so an item without a
        // number fails here instead of in the parse.
        return componentValue(*reference, use == SlotUse::Number || use == SlotUse::Decimal
                                              ? ValueForm::Number
                                              : ValueForm::Text);
    }
    case kSourceFile:
        // The file's location is made a local path before reading, and resolve makes the file's
        // contents a local path too when the slot is used as a file name.
        return readFile(localPath(readLocation(slot)));
    case kSourceInternet:
        // The download is bounded by the context's text limits and decoded the same way as a file.
        return decodeTextFile(fetchInternetFile(readLocation(slot), m_context.textLimits()));
    case kSourceCalculation:
        // Slot 2 makes formula errors name "value 2"; the result is given on as text whatever its
        // kind.
        return calculate(slot.value, m_slot > 0 ? QStringLiteral("value %1").arg(m_slot)
                                                : QStringLiteral("the value"))
            .toText();
    case kSourceRegistry: {
        // The message shows the location with the stored separator replaced by a backslash.
        const auto value = m_context.registry.read(slot.location);
        if (!value)
            throw StepError(QStringLiteral("The registry has no value at %1.")
                                .arg(QString(slot.location)
                                         .replace(QLatin1String(kRegistryValueSeparator),
                                                  QLatin1String("\\"))));
        return *value;
    }
    }
    // Reached only by source numbers that none of the cases above handles.
    throw StepError(QStringLiteral("The value has an unknown source (%1).").arg(slot.source));
}

QString ValueResolver::readLocation(const TValueSlot& slot)
{
    // The location is either typed in the slot or read as text from the item that the location
    // names.
    if (!slot.locationFromItem)
        return slot.location;
    const auto reference = parseComponentReference(slot.location);
    if (!reference)
        throw StepError(QStringLiteral("\"%1\" does not name an item.").arg(slot.location));
    return componentValue(*reference, ValueForm::Text);
}

QString ValueResolver::readFile(const QString& path)
{
    const QFileInfo info(path);
    // Checks run before any read: an empty name first, then whether a file (not a folder) exists,
    // then the size.
    if (path.isEmpty())
        throw StepError(QStringLiteral("No file name was given."));
    if (!info.isFile())
        throw StepError(QStringLiteral("The file %1 does not exist.").arg(path));
    // The size is compared with the settings' maxInternetTextBytes before opening, so a file over
    // that limit is never loaded.
    if (info.size() > m_context.settings.maxInternetTextBytes)
        throw StepError(
            QStringLiteral("The file %1 is too large to be read as a value.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw StepError(
            QStringLiteral("The file %1 cannot be read: %2.").arg(path, file.errorString()));
    return decodeTextFile(file.readAll());
}

QString ValueResolver::componentValue(const ComponentReference& reference, ValueForm form)
{
    ProgramHost& host = m_context.host;
    // The program-title reference needs no window or item, so it is answered before any lookup.
    if (reference.programTitle)
        return host.programTitle();
    // The checks below run only when the host gives no value; they tell a missing window, a
    // missing item and an item that holds nothing of this form apart.
    if (auto value = host.componentValue(reference.window, reference.item, form))
        return *value;
    if (!host.hasWindow(reference.window))
        throw StepError(QStringLiteral("The window %1 does not exist.").arg(reference.window));
    if (!host.hasItem(reference.window, reference.item))
        throw StepError(
            QStringLiteral("The window %1 has no item %2.").arg(reference.window, reference.item));
    throw StepError(form == ValueForm::Number
                        ? QStringLiteral("The item %1 holds no number.").arg(describe(reference))
                        : QStringLiteral("The item %1 holds no text.").arg(describe(reference)));
}

QString ValueResolver::substituteReferences(const QString& text)
{
    // Item references go straight to the host, and a missing item gives no value; an unset program
    // value is substituted as empty text.
    return kivo::substituteReferences(
        text,
        [this](const ComponentReference& reference) -> std::optional<QString> {
            if (reference.programTitle)
                return m_context.host.programTitle();
            return m_context.host.componentValue(reference.window, reference.item, ValueForm::Text);
        },
        [this](const QString& name) -> std::optional<QString> {
            // A program value never set reads as empty, as it does in formulas.
            return programValue(name).value_or(QString());
        });
}

namespace {

// What formulas in a running step refer to.
class StepFormulaEnvironment : public formula::FormulaEnvironment
{
public:
    // Does not override now(), so the clock comes from the base environment.
    explicit StepFormulaEnvironment(ValueResolver& values) : m_values(values) {}

    formula::FormulaValue itemValue(const QString& reference) override
    {
        return m_values.formulaItemValue(reference);
    }
    formula::FormulaValue programValue(const QString& name) override
    {
        const auto value = m_values.programValue(name);
        if (!value)
            return formula::FormulaValue();
        // Program values are stored with "." as the decimal point, whereas item texts are read
        // with the locale's decimal point in formulaItemValue.
        return formula::valueFromItemText(*value, QLatin1Char('.'));
    }

private:
    ValueResolver& m_values;
};

const TItem* findItem(const TProject& project, const QString& window, const QString& name)
{
    // Gives the first item with that name in the first window of that name; null when there is
    // none.
    for (const TWindow& candidate : project.ArrWindows) {
        if (candidate.Name != window)
            continue;
        for (const TItem& item : candidate.ArrItems) {
            if (item.Name == name)
                return &item;
        }
    }
    return nullptr;
}

// A date as the date items show it (the locale's short format), or as an ISO date.
std::optional<double> dateNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    // The locale's short format is tried first; the century correction applies only to that
    // reading, not to ISO dates.
    QDate date = QLocale::system().toDate(trimmed, QLocale::ShortFormat);
    // Two-digit years mean this century and the end of the last, as the date items write them.
    if (date.isValid() && date.year() < 1950)
        date = date.addYears(100);
    if (!date.isValid())
        date = QDate::fromString(trimmed, Qt::ISODate);
    if (!date.isValid())
        return std::nullopt;
    // Counts days from 1899-12-30: 1899-12-31 gives 1 and 1900-01-01 gives 2.
    return double(QDate(1899, 12, 30).daysTo(date));
}

} // namespace

formula::FormulaValue ValueResolver::formulaItemValue(const QString& referenceText)
{
    using formula::FormulaValue;
    const auto reference = parseComponentReference(referenceText);
    // A reference that does not parse and an item the host has no text for both give #REF!, so the
    // formula goes on instead of throwing.
    if (!reference)
        return FormulaValue::error(formula::FormulaError::BadReference);
    if (reference->programTitle)
        return FormulaValue::text(m_context.host.programTitle());
    const auto text =
        m_context.host.componentValue(reference->window, reference->item, ValueForm::Text);
    if (!text)
        return FormulaValue::error(formula::FormulaError::BadReference);
    const TItem* item = findItem(m_context.project, reference->window, reference->item);
    // Only date selectors and calendars are tried as dates; when their text is no date, they fall
    // back to the plain text reading below.
    if (item && (item->ItemType == kItemDateSelector || item->ItemType == kItemCalendar)) {
        if (const auto date = dateNumber(*text))
            return FormulaValue::number(*date);
    }
    return formula::valueFromItemText(*text, QLocale::system().decimalPoint().at(0));
}

formula::FormulaValue ValueResolver::calculate(const QString& text, const QString& where)
{
    // Parsing goes through the shared cache, so the same text is parsed only once while it stays
    // cached.
    const auto parsed = formula::parseFormula(text);
    if (!parsed->isValid())
        throw StepError(
            QStringLiteral("The formula of %1 is not valid: %2").arg(where, parsed->problem()));
    StepFormulaEnvironment environment(*this);
    const formula::FormulaValue result = parsed->evaluate(environment);
    // The message joins the error in plain words, the slot or condition name, and the error's
    // code.
    if (result.isError())
        throw StepError(QStringLiteral("%1 in the formula of %2 (%3).")
                            .arg(formula::errorInPlainWords(result.errorValue()), where,
                                 formula::errorCode(result.errorValue())));
    return result;
}

formula::FormulaValue ValueResolver::evaluate(const QString& text)
{
    // Unlike calculate, this never throws for formula problems; an unparsable text evaluates to an
    // error value.
    StepFormulaEnvironment environment(*this);
    return formula::evaluateFormula(text, environment);
}

std::optional<QString> ValueResolver::programValue(const QString& name)
{
    // Program values are kept per program title; without a store, reading gives nothing, while
    // setting below fails the step.
    if (!m_context.programValues)
        return std::nullopt;
    return m_context.programValues->value(m_context.host.programTitle(), name);
}

void ValueResolver::setProgramValue(const QString& name, const QString& value, bool keep)
{
    if (!m_context.programValues)
        throw StepError(QStringLiteral("This program keeps no program values."));
    m_context.programValues->set(m_context.host.programTitle(), name, value, keep);
}

QString ValueResolver::windowOfItem(const QString& itemName) const
{
    const auto holds = [&itemName](const TWindow& window) {
        for (const TItem& item : window.ArrItems) {
            if (item.Name == itemName)
                return true;
        }
        return false;
    };
    const auto& windows = m_context.project.ArrWindows;
    // The window the step runs in (m_context.window) is searched first, so an item name used in
    // several windows resolves to the current one.
    for (const TWindow& window : windows) {
        if (window.Name == m_context.window && holds(window))
            return window.Name;
    }
    for (const TWindow& window : windows) {
        if (holds(window))
            return window.Name;
    }
    // Gives separate reasons for a blank name and for a name no window holds.
    if (itemName.trimmed().isEmpty())
        throw StepError(QStringLiteral("No item was chosen for this step."));
    throw StepError(QStringLiteral("There is no item %1 in this program.").arg(itemName));
}

QString ValueResolver::windowOrMain(const QString& window) const
{
    // A window name is trimmed; with none given, the first window of the project is the main one.
    if (!window.trimmed().isEmpty())
        return window.trimmed();
    const auto& windows = m_context.project.ArrWindows;
    if (windows.empty())
        throw StepError(QStringLiteral("This program has no window."));
    return windows.front().Name;
}

QString ValueResolver::decimalNumber(const QString& text, const QString& what)
{
    const std::optional<double> number = parseDecimalNumber(text);
    if (!number)
        throw StepError(QStringLiteral("%1 \"%2\" is not a number.").arg(what, text));
    // Written in the shortest form that reads back to the same double; for example, "2,50" gives
    // "2.5".
    return QString::number(*number, 'g', QLocale::FloatingPointShortest);
}

long long ValueResolver::wholeNumber(const QString& text, const QString& what)
{
    bool ok = false;
    // Parses base-10 digits after trimming; decimals, exponents and thousands separators make the
    // conversion fail.
    const long long number = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw StepError(QStringLiteral("%1 \"%2\" is not a whole number.").arg(what, text));
    return number;
}

} // namespace kivo
