#pragma once

#include <QString>

namespace kivo {

// How long a download may take. Zero leaves that limit out; a transfer that stalls for a minute
// is given up in any case.
struct DownloadTimeouts
{
    int connectSeconds = 30;
    int totalSeconds = 0;
};

// Name of the scratch file in the temp folder that downloadAsText goes through.
inline constexpr const char* kTextDownloadFileName = "kivokeyresult.txt";

// Fetches an address (http, https, ftp, ftps; redirects followed, certificates verified) into a
// file. An existing file at the destination is deleted first. Returns false on any failure,
// an HTTP status of 400 or more included, and then leaves no file behind.
bool downloadToFile(const QString& address, const QString& destinationPath,
                    const DownloadTimeouts& timeouts = {});

// How the bytes of a text download are read: the report endpoint answers in Windows-1252, the
// custom functions service in UTF-8 (the same encoding the builder posts its forms in).
enum class TextEncoding { Windows1252, Utf8 };

// Fetches an address as text with its line breaks removed: the lines are joined with nothing
// between them ("a\nb\nc" gives "abc"). Empty when anything fails.
QString downloadAsText(const QString& address, const DownloadTimeouts& timeouts = {},
                       TextEncoding encoding = TextEncoding::Windows1252);

} // namespace kivo
