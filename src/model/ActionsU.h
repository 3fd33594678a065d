#pragma once

#include "model/OrderedMap.h"

#include <QString>
#include <QStringList>

namespace kivo {

class TagSource;
class TagWriter;

// One step of an item's function list. The key set is fixed and complete from construction;
// every editor and the runtime read and write these keys only.
class TKivoAction
{
public:
    explicit TKivoAction(const QString& caption = QString());

    OrderedMap<int> ParamsI;
    OrderedMap<QString> ParamsS;

    void Assign(const TKivoAction& source);

    // The action record of the project document.
    void ReadXML(TagSource& source);
    void WriteXML(TagWriter& out) const;

    // The fixed key set in construction order, split by dictionary.
    static const QStringList& integerKeys();
    static const QStringList& textKeys();
    // All 134 keys in construction order.
    static const QStringList& allKeys();
    static bool isIntegerKey(const QString& key);

    static int newUniqueId();
};

} // namespace kivo
