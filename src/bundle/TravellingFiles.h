#pragma once

#include "model/GlobalValuesU.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kivo {

// Files chosen on the builder's machine that a portable program needs on its user's machine:
// the local databases its steps open. The program carries them; on its first start on a
// machine they are copied into the user's data folder ($XDG_DATA_HOME/kivo/<program>/), and
// every later start uses those copies, so the user's records stay. Where the original file is
// still at its place (the builder's own machine) the program keeps using it.
class TravellingFiles
{
public:
    // The local database files (SQLite, the "MS Access" kind) that the project's steps open.
    static QStringList databasesOf(const TProject& project);

    // The data section carrying the files; empty when there are none.
    static QByteArray section(const QStringList& files);

    // At start: puts the carried files into the user's data folder for the program, unless
    // copies are there already, and uses those copies in place of the original paths. Returns
    // why not, empty when done.
    static QString install(const QString& programFile, qint64 sectionOffset,
                           const QString& programName);

    // The path a step should open for the one it names: the user's copy of a carried file,
    // else the path itself.
    static QString resolve(const QString& path);

    // The folder the copies of a program's files go to.
    static QString dataFolder(const QString& programName);
};

} // namespace kivo
