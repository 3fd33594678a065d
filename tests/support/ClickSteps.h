#pragma once
// A step of a button's click event with the given keys, as the Item Functions dialog stores it.
#include "functions/EventCatalogue.h"
#include "model/ActionsU.h"

#include <initializer_list>
#include <utility>

namespace kivo::testsupport {

inline TKivoAction clickStep(int actionId,
                             std::initializer_list<std::pair<const char*, QString>> texts,
                             std::initializer_list<std::pair<const char*, int>> numbers = {})
{
    TKivoAction step;
    step.ParamsI.insert(QStringLiteral("ActionID"), actionId);
    step.ParamsI.insert(QStringLiteral("EventID"), kEventButtonClick);
    for (const auto& [key, value] : numbers)
        step.ParamsI.insert(QString::fromLatin1(key), value);
    for (const auto& [key, value] : texts)
        step.ParamsS.insert(QString::fromLatin1(key), value);
    return step;
}

} // namespace kivo::testsupport
