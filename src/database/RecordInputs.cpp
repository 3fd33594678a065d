/*
 * Lays out the caption-and-input rows of the generated record forms. inputShape chooses an input
 * kind, size, row advance and font for each field type on each form. placeFieldRows walks the
 * fields from the top, adding a caption and the chosen input for each one, and returns the y below
 * the last row.
 */
#include "database/RecordInputs.h"

#include "designer/TypingFilter.h"

namespace kivo {

TInputShape inputShape(RecordForm form, const QString& fieldType)
{
    const bool change = form == RecordForm::ChangeRecord;
    // Sign-up inputs keep the font unset. New and Change Record inputs get the generated point
    // size, except for the date selector handled below.
    const int inputFont = form == RecordForm::SignUp ? kFontUnset : kGeneratedFontPoints;
    if (fieldType == QLatin1String(kFieldTypeText))
        return {kItemTextBox, 200, 100, 110, inputFont};
    if (fieldType == QLatin1String(kFieldTypeInteger))
        return {kItemNumberSelector, 100, change ? 21 : 25, 40, inputFont};
    if (fieldType == QLatin1String(kFieldTypeReal))
        return {kItemTextField, 200, 21, 40, inputFont};
    if (fieldType == QLatin1String(kFieldTypeDate)) {
        // The New Record form has always left the date selector's font alone.
        const int font = form == RecordForm::ChangeRecord ? kGeneratedFontPoints : kFontUnset;
        return {kItemDateSelector, 100, 25, 40, font};
    }
    // String, and any type word not matched above, gets a text field, 25 high on New Record and
    // Sign Up and 21 high on Change Record.
    return {kItemTextField, 200, change ? 21 : 25, 40, inputFont};
}

int placeFieldRows(FormBuilder& form, RecordForm kind, const std::vector<TField>& fields,
                   const QString& passwordField)
{
    int y = kFirstFieldTop;
    for (const TField& field : fields) {
        form.label(kCaptionLeft, y, readableName(field.Name) + QLatin1Char(':'));
        const TInputShape shape = inputShape(kind, field.FieldType.trimmed());
        const int input = form.add(shape.kind, kInputLeft, y, shape.width, shape.height,
                                   field.Name + QStringLiteral("_db"), QString(), shape.fontPoints);
        // Only a text field becomes a password input, and only when a password field is named.
        // Both names are compared trimmed, so " pwd" matches "pwd".
        if (shape.kind == kItemTextField && !passwordField.trimmed().isEmpty() &&
            field.Name.trimmed() == passwordField.trimmed())
            form.item(input).TextType = kTextPassword;
        // Integer then Text on New Record: rows start at y 50 and 90, and 200 is returned.
        y += shape.advance;
    }
    return y;
}

} // namespace kivo
