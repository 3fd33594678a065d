#pragma once

#include <QString>

namespace kivo {

// Where the builder finds its own files and where it puts temporary ones. Folder names end
// with a path separator where callers append file names directly.
class Folders
{
public:
    // This user's private folder for temporary files (see PrivateTemp), ending with '/'.
    static QString tempFolder();
    // The folder of the running executable, ending with '/'. The builder's exe/, data/ and bin/
    // folders sit beside it.
    static QString builderFolder();
    // The builder folder can be pointed elsewhere (tests use their build tree).
    static void setBuilderFolderOverride(const QString& folder);
    static QString dataFile(const QString& name);
    static QString binFile(const QString& name);
    static QString stubPath();

    // Folders behind the path placeholders. Empty when the system cannot report them.
    static QString programFilesFolder();
    static QString documentsFolder();
    static QString allUsersDocumentsFolder();
    static QString desktopFolder();
};

} // namespace kivo
