#pragma once

#include "database/FormBuilder.h"

#include <QString>

#include <vector>

namespace kivo {

// The forms whose inputs follow the field list, each with its own input sizes.
enum class RecordForm { NewRecord, ChangeRecord, SignUp };

struct TInputShape
{
    int kind = 0;
    int width = 0;
    int height = 0;
    int advance = 0; // how far the next field moves down
    int fontPoints = kGeneratedFontPoints;
};

// The input of a field type on a form; a user type's field of an unknown type gets a text
// field, so that its sign-up form still asks for it.
TInputShape inputShape(RecordForm form, const QString& fieldType);

// Where the fields start on a record form.
inline constexpr int kFirstFieldTop = 50;
inline constexpr int kCaptionLeft = 20;
inline constexpr int kInputLeft = 160;

// Places a caption and an input named field name + "_db" per field, from y = 50 down, and
// returns the y below the last field. The input of the password field hides what is typed.
int placeFieldRows(FormBuilder& form, RecordForm kind, const std::vector<TField>& fields,
                   const QString& passwordField = {});

} // namespace kivo
