#pragma once

#include "service/CustomFunctionRecords.h"

#include <QString>

#include <optional>

namespace kivo {

// What an "install" file describes: the function a folder of GUID + ".bpl" carries.
struct TInstallDescription
{
    QString GUID;
    QString Name;
    QString Description;
};

inline constexpr const char* kInstallFileName = "install";
inline constexpr const char* kInstallRoot = "KivoCustomFunctionInstallProject";

// The file's bytes: one line of Windows-1252 text, "<KivoCustomFunctionInstallProject>" then
// <GUID>, <Name>, <Description> (with "<" and ">" escaped as the tag writer does), then the
// closing tag. No line break is added.
QByteArray installFileText(const TInstallDescription& description);
// Writes the file; raises WriteError when it cannot.
void writeInstallFile(const QString& path, const TInstallDescription& description);
// Reads a file (lines joined with line breaks, trimmed); nullopt when it cannot be read or is
// not an install file.
std::optional<TInstallDescription> readInstallFile(const QString& path);

// "[Export]": makes folder/GUID/, writes "install" in it and copies temp folder + GUID + ".bpl"
// beside it when that was downloaded. Returns the new folder's path ending with a separator.
// Raises (std::runtime_error) when the folder or the file cannot be made or the identifier is
// not safe as a folder name.
QString exportCustomFunction(const TCustomFunction& function, const QString& parentFolder);

// "Import a Custom Function": the past-list record an install folder gives: its GUID, Name and
// Description, no messages, time limit 0, labour time 0, last update today, status 0, not
// working, no alert. The package file is not copied. nullopt when the folder has no readable
// "install" file.
std::optional<TCustomFunction> importCustomFunction(const QString& folder);

} // namespace kivo
