#pragma once

// The texts the service exchanges with the builder: form bodies in, the tagged list out.

#include "functionservice/ServiceStore.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kivo::service {

// The fields of an application/x-www-form-urlencoded body ("+" and %XX decoded); a name given
// twice keeps its first value.
std::map<std::string, std::string> parseFormBody(const std::string& body);
std::string percentDecode(const std::string& text);

// A whole number in decimal (an optional minus sign, then digits) within int's range.
std::optional<int> parseInteger(const std::string& text);

// Labour time as "hh:mm:ss". The builder holds it as a time of day, so what is listed stops at
// 23:59:59; the service itself keeps the full time.
std::string labourTimeText(int seconds);
// Reads "h:mm:ss", "h:mm" or a number of minutes; nullopt for anything else.
std::optional<int> parseLabourTime(const std::string& text);

// One entry of the tagged list: key, "[[[", value, "]]]". Line breaks in the value go out as
// one space each (the builder would drop them and join the words). A value cannot hold "]]]" (the
// builder would end it there), so such a run is broken up by a space, and a value that ends in
// "]" gets a space after it.
std::string taggedEntry(const std::string& key, const std::string& value);

// The getcfs.php answer for the given current functions, in the builder's order. Entries go out
// in the order in which the builder takes them out (each read removes its entry), so that a
// value that happens to contain another key's text is never mistaken for that entry.
std::string functionList(const std::vector<Order>& functions,
                         const std::function<std::vector<Message>(const Order&)>& messagesOf);

} // namespace kivo::service
