#pragma once

namespace kivo {

// The designed text of a password input: the login area's password field carries it, and a
// built program shows a text field with this text as an empty password field.
inline constexpr const char* kPasswordCaption = "tulmigor5";

} // namespace kivo
