#pragma once
// The tables of parameterised tests describe each case in plain words; GoogleTest wants a name
// of letters and digits for it. The words are joined, each capitalised: "down by the
// pointer's move" names the case DownByThePointerSMove.
#include <cctype>
#include <string>

namespace kivo::testsupport {

inline std::string caseName(const char* words)
{
    std::string name;
    bool upper = true;
    for (const char* c = words; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            upper = true;
            continue;
        }
        name += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return name;
}

} // namespace kivo::testsupport
