#include "model/ActionsU.h"

#include "model/GlobalFunctionsU.h"

#include <QRandomGenerator>
#include <QSet>

#include <cstring>

#include <string_view>
#include <unordered_map>
#include <vector>

namespace kivo {

namespace {

struct KeySet
{
    QStringList all;
    QStringList integers;
    QStringList texts;
    QSet<QString> integerSet;
    // Whether each key of `all` is an integer key, and where "UniqueID" is.
    std::vector<bool> integerFlags;
    // Each key's position in its own dictionary of a new action.
    std::vector<qsizetype> positions;
    qsizetype uniqueIdIndex = -1;
    // The keys as the document spells them, and each one's place in `all`.
    std::vector<QByteArray> spelled;
    std::unordered_map<std::string_view, qsizetype> indexBySpelling;

    // The keys in the order the writer puts them: integer keys, then text keys.
    std::vector<qsizetype> writtenOrder;

    // The key of a record's child; records mostly hold the keys in written order, so the
    // guess at that place is tried first.
    qsizetype indexOf(QByteArrayView name, size_t childNumber) const
    {
        if (childNumber < writtenOrder.size()) {
            const QByteArray& guess = spelled[size_t(writtenOrder[childNumber])];
            if (guess.size() == name.size() &&
                memcmp(guess.constData(), name.data(), size_t(name.size())) == 0)
                return writtenOrder[childNumber];
        }
        const auto it = indexBySpelling.find(std::string_view(name.data(), size_t(name.size())));
        return it == indexBySpelling.end() ? -1 : it->second;
    }

    void add(const QString& key, bool integer)
    {
        if (key == QLatin1String("UniqueID"))
            uniqueIdIndex = all.size();
        all.append(key);
        integerFlags.push_back(integer);
        positions.push_back(integer ? integers.size() : texts.size());
        if (integer) {
            integers.append(key);
            integerSet.insert(key);
        } else {
            texts.append(key);
        }
    }
};

// The fixed key set, in the order a new action receives its keys.
const KeySet& keySet()
{
    static const KeySet keys = [] {
        KeySet set;
        set.add(QStringLiteral("UniqueID"), true);
        set.add(QStringLiteral("ActionID"), true);
        set.add(QStringLiteral("EventID"), true);
        set.add(QStringLiteral("SourceCode"), false);
        set.add(QStringLiteral("Caption"), false);
        for (const char* suffix : {"", "b", "c", "d", "e", "f", "g"}) {
            for (int param = 1; param <= 16; ++param) {
                // Odd parameters are texts, even ones integers.
                set.add(QStringLiteral("Param%1%2").arg(param).arg(QLatin1String(suffix)),
                        param % 2 == 0);
            }
        }
        set.add(QStringLiteral("ConditionID"), true);
        set.add(QStringLiteral("ConditionDBMS"), true);
        set.add(QStringLiteral("ConditionParam1"), false);
        set.add(QStringLiteral("ConditionParam2"), true);
        set.add(QStringLiteral("ConditionParam3"), false);
        for (const char* key :
             {"ConditionDBPath", "ConditionDBUser", "ConditionDBPass", "ConditionDBPort",
              "ConditionDBName", "ConditionDBTable", "ConditionDBKeyField", "ConditionDBKeyValue",
              "ConditionDBParams", "ConditionDBField", "ConditionComponentToCompare",
              "ConditionValueToCompare"})
            set.add(QString::fromLatin1(key), false);
        set.spelled.reserve(size_t(set.all.size()));
        for (const QString& key : set.all)
            set.spelled.push_back(key.toLatin1());
        for (size_t i = 0; i < set.spelled.size(); ++i)
            set.indexBySpelling.emplace(
                std::string_view(set.spelled[i].constData(), size_t(set.spelled[i].size())),
                qsizetype(i));
        for (const bool integers : {true, false}) {
            for (size_t i = 0; i < set.integerFlags.size(); ++i) {
                if (set.integerFlags[i] == integers)
                    set.writtenOrder.push_back(qsizetype(i));
            }
        }
        return set;
    }();
    return keys;
}

int initialIntegerValue(const QString& key)
{
    if (key == QLatin1String("Param10") || key == QLatin1String("ConditionID"))
        return -1;
    return 0;
}

} // namespace

namespace {

// Every new action starts as a copy of this one, so all actions share one key index.
struct ActionPrototype
{
    OrderedMap<int> integers;
    OrderedMap<QString> texts;

    ActionPrototype()
    {
        for (const QString& key : keySet().all) {
            if (keySet().integerSet.contains(key))
                integers.insert(key, initialIntegerValue(key));
            else
                texts.insert(key, QString());
        }
    }
};

const ActionPrototype& prototype()
{
    static const ActionPrototype instance;
    return instance;
}

} // namespace

TKivoAction::TKivoAction(const QString& caption)
    : ParamsI(prototype().integers), ParamsS(prototype().texts)
{
    ParamsI.insert(QStringLiteral("UniqueID"), newUniqueId());
    if (!caption.isEmpty())
        ParamsS.insert(QStringLiteral("Caption"), caption);
}

int TKivoAction::newUniqueId()
{
    return QRandomGenerator::global()->bounded(10000000);
}

void TKivoAction::Assign(const TKivoAction& source)
{
    ParamsI = source.ParamsI;
    ParamsS = source.ParamsS;
}

const QStringList& TKivoAction::integerKeys()
{
    return keySet().integers;
}

const QStringList& TKivoAction::textKeys()
{
    return keySet().texts;
}

const QStringList& TKivoAction::allKeys()
{
    return keySet().all;
}

bool TKivoAction::isIntegerKey(const QString& key)
{
    return keySet().integerSet.contains(key);
}

void TKivoAction::WriteXML(TagWriter& out) const
{
    WriteRaw(out, "<ActionItem>");
    for (const auto& [key, value] : ParamsI)
        WriteTagInt(out, key, value);
    for (const auto& [key, value] : ParamsS)
        WriteTag(out, key, value);
    WriteRaw(out, "</ActionItem>");
}

void TKivoAction::ReadXML(TagSource& source)
{
    TagSource fields = ReadTagSource(source, QStringLiteral("ActionItem"));
    if (fields.isEmpty())
        return;
    ParamsI.insert(QStringLiteral("UniqueID"), newUniqueId());
    const KeySet& keys = keySet();
    // A new action holds the key set in its own order: values go in by position.
    const bool byPosition =
        ParamsI.sharesKeysWith(prototype().integers) && ParamsS.sharesKeysWith(prototype().texts);
    // A record as the writer makes it is read in one pass instead of one search per key; the
    // values are the same as those the searches would find.
    std::vector<TagSource::Child> children;
    std::vector<const TagContent*> found;
    const bool flat = fields.flatChildren(children);
    if (flat) {
        found.assign(size_t(keys.all.size()), nullptr);
        for (size_t number = 0; number < children.size(); ++number) {
            const TagSource::Child& child = children[number];
            const qsizetype index = keys.indexOf(child.name, number);
            if (index >= 0 && !found[size_t(index)])
                found[size_t(index)] = &child.content;
        }
    }
    const auto contentOf = [&found](qsizetype index) {
        const TagContent* content = found[size_t(index)];
        return content ? content->view() : QByteArrayView();
    };
    for (qsizetype i = 0; i < keys.all.size(); ++i) {
        const QString& key = keys.all[i];
        if (i == keys.uniqueIdIndex)
            continue;
        const qsizetype position = keys.positions[size_t(i)];
        if (keys.integerFlags[size_t(i)]) {
            const int value = flat ? tagInteger(contentOf(i)) : ReadTagInt(fields, key);
            if (byPosition)
                ParamsI.setValueAt(position, value);
            else
                ParamsI.insert(key, value);
        } else {
            const QString value = flat ? tagText(contentOf(i)) : ReadTag(fields, key);
            if (byPosition)
                ParamsS.setValueAt(position, value);
            else
                ParamsS.insert(key, value);
        }
    }
}

} // namespace kivo
