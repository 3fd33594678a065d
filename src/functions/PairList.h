#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace kivo {

// A list of name/value pairs kept in one text key: for each pair "name=value||||". Field lists
// and extra connection parameters of database steps use it.
using TNameValue = std::pair<QString, QString>;
using TPairList = std::vector<TNameValue>;

// Rows whose name is blank are left out; an empty list is the empty string. Names and values
// are kept as typed.
QString encodePairList(const TPairList& pairs);
// Every non-empty piece between the separators, split at its first "="; a piece without "="
// is a name with an empty value.
TPairList decodePairList(const QString& text);
// A "name=value" text split at its first "=".
TNameValue splitPair(const QString& text);

inline constexpr const char* kListSeparator = "||||";

} // namespace kivo
