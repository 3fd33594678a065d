#pragma once

#include "model/GlobalValuesU.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kivo {

// Files chosen on the builder's machine that a portable program needs on its user's machine:
// the local databases its steps open, the files its steps read, copy, send or launch, and the
// sounds and films its Media Players play. The program carries them; on its first start on a
// machine they are copied into the user's data folder ($XDG_DATA_HOME/kivo/<program>/), and
// every later start uses those copies, so what the program writes into them stays. Where the
// original file is still at its place (the builder's own machine) the program keeps using it.
class TravellingFiles
{
public:
    // A file larger than this stays behind: it would make every copy of the program that big.
    static constexpr qint64 kLargestTravellingFile = 256LL * 1024 * 1024;

    struct Choice
    {
        QStringList travelling; // the files the program carries
        QStringList tooLarge;   // named and present, but larger than kLargestTravellingFile
    };

    // The existing files that the project's steps and Media Players name by a fixed path,
    // leaving out the computer's own folders (/usr, /etc, ...): a program launched from there
    // is the receiving computer's own.
    static Choice filesOf(const TProject& project);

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
