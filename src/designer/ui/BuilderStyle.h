#pragma once

namespace kivo {

// The builder's one look for buttons in dialogs and message boxes: the platform's standard
// buttons in its order, as plain text buttons (the pictures some styles put on OK and Cancel
// clash with the flat side bar and toolbox). Called once after the application is made.
void applyBuilderStyle();

} // namespace kivo
