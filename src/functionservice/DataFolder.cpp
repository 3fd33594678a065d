/*
 * Tightens the permissions of the data folder and of the regular files directly inside it. It
 * collects one report line for each path whose mode had bits outside what is wanted.
 */
#include "functionservice/DataFolder.h"

#include <cstdio>

namespace kivo::service {

namespace {

std::string modeText(std::filesystem::perms permissions)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(permissions));
    return text;
}

void narrow(const std::filesystem::path& path, std::filesystem::perms wanted, const char* what,
            std::vector<std::string>& report)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Bits outside wanted are removed and none are ever added. A file at 0644 with 0600 wanted has
    // 0044 extra and becomes 0600, while a file at 0400 has none and is left alone. A path whose
    // status cannot be read is skipped with no line.
    const fs::perms now = fs::status(path, error).permissions() & fs::perms::mask;
    if (error || (now & ~wanted) == fs::perms::none)
        return;
    fs::permissions(path, now & wanted, error);
    report.push_back(std::string(what) + " " + path.string() + " was open to others (mode " +
                     modeText(now) + "); " +
                     (error ? "it could not be narrowed: " + error.message()
                            : "it is now " + modeText(now & wanted) + "."));
}

} // namespace

std::vector<std::string> keepPrivate(const std::filesystem::path& dataDir)
{
    namespace fs = std::filesystem;
    std::vector<std::string> report;
    narrow(dataDir, fs::perms::owner_all, "The data folder", report);
    std::error_code error;
    // This does not recurse, so subfolders are left as they are; an unreadable folder yields no
    // entries.
    for (const fs::directory_entry& entry : fs::directory_iterator(dataDir, error)) {
        if (entry.is_regular_file(error))
            narrow(entry.path(), fs::perms::owner_read | fs::perms::owner_write, "The file",
                   report);
    }
    return report;
}

} // namespace kivo::service
