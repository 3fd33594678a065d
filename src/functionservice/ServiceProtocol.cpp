/*
 * Converts between the builder's wire texts and plain values. Form bodies are split and
 * percent-decoded into a name-to-value map, integers and labour times are parsed strictly, and the
 * answer to the function list is built from tagged entries. functionList walks the given orders in
 * the given order and asks messagesOf for each one's messages, so the caller decides what is
 * listed. Every key and value goes out through taggedEntry, which keeps line breaks and the end
 * marker out of values.
 */
#include "functionservice/ServiceProtocol.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace kivo::service {

namespace {

// Gives the value of one hexadecimal digit in either case, or -1 for any other character;
// percentDecode reads -1 as "not an escape".
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The last second of a day; labourTimeText clamps to it.
constexpr int kLongestListedTime = 24 * 60 * 60 - 1;

} // namespace

std::string percentDecode(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    // A "%" is decoded only when two hex digits follow it, so "%zz" or a "%4" at the end is copied
    // as it stands. Example: "a%41+b" gives "aA b".
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            result += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
                   hexDigit(text[i + 2]) >= 0) {
            result += char(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
            i += 2;
        } else {
            result += c;
        }
    }
    return result;
}

std::map<std::string, std::string> parseFormBody(const std::string& body)
{
    std::map<std::string, std::string> fields;
    size_t start = 0;
    // The "<=" lets an empty last piece be visited: "a=1&" ends with start equal to the size, and
    // that piece is skipped as empty. The loop ends once start passes the size.
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            // Without "=" the whole pair is the name, with an empty value: "flag&a=1" gives
            // flag="" and a="1".
            const std::string name = percentDecode(pair.substr(0, equals));
            const std::string value = equals == std::string::npos
                                          ? std::string()
                                          : percentDecode(pair.substr(equals + 1));
            fields.emplace(name, value);
        }
        start = end + 1;
    }
    return fields;
}

std::optional<int> parseInteger(const std::string& text)
{
    int value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars must use up the whole text, so "12x", " 12" and "+12" are refused, as is anything
    // outside int's range.
    const auto [rest, error] = std::from_chars(begin, end, value);
    if (text.empty() || error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

std::string labourTimeText(int seconds)
{
    // Example: 3725 seconds gives "01:02:05", 90000 is clamped and gives "23:59:59", and a
    // negative time gives "00:00:00".
    seconds = std::clamp(seconds, 0, kLongestListedTime);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return buffer;
}

std::optional<int> parseLabourTime(const std::string& text)
{
    std::vector<int> parts;
    size_t start = 0;
    while (true) {
        const size_t colon = text.find(':', start);
        // When no colon is left, colon - start is huge, and substr takes the rest of the text. An
        // empty piece ("1::2") or a negative one refuses the whole text.
        const auto part = parseInteger(text.substr(start, colon - start));
        if (!part || *part < 0)
            return std::nullopt;
        parts.push_back(*part);
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    const auto below60 = [](int value) { return value < 60; };
    // Example: "90" is 90 minutes, 5400 seconds, "1:30" is 5400 as well, and "1:30:15" is 5415.
    // The caps on the first part keep each product within int.
    switch (parts.size()) {
    case 1: // minutes
        if (parts[0] > 1000000)
            return std::nullopt;
        return parts[0] * 60;
    case 2:
        if (!below60(parts[1]) || parts[0] > 100000)
            return std::nullopt;
        return parts[0] * 3600 + parts[1] * 60;
    case 3:
        if (!below60(parts[1]) || !below60(parts[2]) || parts[0] > 100000)
            return std::nullopt;
        return parts[0] * 3600 + parts[1] * 60 + parts[2];
    default:
        return std::nullopt;
    }
}

std::string taggedEntry(const std::string& key, const std::string& value)
{
    // The builder reads the answer line by line and joins the lines with nothing between them,
    // so "first\r\nsecond" would arrive as "firstsecond": each line break goes out as a space.
    std::string safe;
    safe.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\r' && value[i] != '\n') {
            safe += value[i];
            continue;
        }
        // A run of line breaks such as "\r\n\r\n" becomes a single space.
        while (i + 1 < value.size() && (value[i + 1] == '\r' || value[i + 1] == '\n'))
            ++i;
        safe += ' ';
    }
    // A space goes in after the second "]", and the search goes on from the same place. So
    // "a]]]]b" becomes "a]] ]]b", with no "]]]" left.
    for (size_t at = safe.find("]]]"); at != std::string::npos; at = safe.find("]]]", at))
        safe.insert(at + 2, " ");
    // A closing "]" of the value would join the end marker, and the value would end early.
    if (!safe.empty() && safe.back() == ']')
        safe += ' ';
    return key + "[[[" + safe + "]]]\n";
}

std::string functionList(const std::vector<Order>& functions,
                         const std::function<std::vector<Message>(const Order&)>& messagesOf)
{
    // The count goes out as the last index, the size minus one. Two functions send "1", and an
    // empty list sends "-1".
    std::string list = taggedEntry("CustomFunctions", std::to_string(int(functions.size()) - 1));
    for (size_t i = 0; i < functions.size(); ++i) {
        const Order& function = functions[i];
        const std::string n = std::to_string(i);
        list += taggedEntry("CF_Status" + n, std::to_string(function.status));
        list += taggedEntry("CF_LastUpdate" + n, function.lastUpdate);
        list += taggedEntry("CF_Name" + n, function.name);
        list += taggedEntry("CF_Description" + n, function.description);
        list += taggedEntry("CF_Working" + n, function.working ? "TRUE" : "FALSE");
        list += taggedEntry("CF_Time" + n, labourTimeText(function.labourSeconds));
        list += taggedEntry("CF_Cost" + n, function.cost);
        list += taggedEntry("CF_AlertMe" + n, function.alertMe ? "TRUE" : "FALSE");
        list += taggedEntry("CF_MaxTime" + n, std::to_string(function.maxTime));
        const std::vector<Message> messages = messagesOf(function);
        list += taggedEntry("CF_Messages" + n, std::to_string(int(messages.size()) - 1));
        for (size_t j = 0; j < messages.size(); ++j) {
            // Message keys carry both indices, so the first message of the third function uses
            // "2_0".
            const std::string nj = n + "_" + std::to_string(j);
            list += taggedEntry("CF_Title" + nj, messages[j].title);
            list += taggedEntry("CF_Message_" + nj, messages[j].text);
            list += taggedEntry("CF_Date_" + nj, messages[j].date);
        }
    }
    return list;
}

} // namespace kivo::service
