/*
 * Shared helpers for the database tests. A printer makes gtest show QString values as quoted text,
 * and a text measure of seven pixels a character makes widths predictable. DataFixture holds a
 * fresh project and designer state and binds them, with that measure, into the context the
 * generators take. The two builders give table and user type requests with fixed connection values
 * that the tests then look for in the generated steps.
 */
#pragma once

#include "database/DataRequests.h"
#include "model/GlobalValuesU.h"

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// gtest picks up this overload for QString, so a failed comparison prints readable quoted text
// instead of raw bytes.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace kivo::test {

// Captions measured as seven pixels a character, so that widths in the tests are plain numbers.
inline int sevenPerCharacter(const QString& text, int)
{
    // The second argument is ignored. For example, "Title" gives 5 * 7 = 35 whatever the size.
    return int(text.size()) * 7;
}

// A fresh project with the designer state the generators work on.
struct DataFixture : testing::Test
{
    // project and state are declared before context, so both exist when context is built with
    // references to them.
    TProject project;
    TDesignerState state;
    TDataContext context{project, state, &sevenPerCharacter};

    // at() throws std::out_of_range on a bad index, so a wrong window index fails loudly instead
    // of reading past the end.
    const TWindow& window(int index) const { return project.ArrWindows.at(size_t(index)); }
    // Returns the first item with that exact name on the given window, or nullptr when there is
    // none. Tests compare the result with nullptr to check whether an item exists.
    const TItem* item(int windowIndex, const QString& name) const
    {
        for (const TItem& candidate : window(windowIndex).ArrItems)
            if (candidate.Name == name)
                return &candidate;
        return nullptr;
    }
};

inline TTableRequest accessTable(const QString& name, std::vector<TFieldRow> rows,
                                 const QString& primaryKey = QStringLiteral("id"))
{
    TTableRequest request;
    request.Connection.Dbms = 0;
    request.Connection.Location = QStringLiteral("/data/shop.mdb");
    request.Connection.Database = QStringLiteral("shop");
    request.Connection.Port = QStringLiteral("5432");
    // The pair with a blank key goes with "mode=rw": the generated steps carry only "mode=rw||||",
    // so this shows that blank keys are dropped.
    request.Connection.Parameters = {{QStringLiteral("mode"), QStringLiteral("rw")},
                                     {QStringLiteral("  "), QStringLiteral("ignored")}};
    request.Name = name;
    request.FieldRows = std::move(rows);
    request.PrimaryKey = primaryKey;
    return request;
}

inline TUserTypeRequest userType(const QString& name, std::vector<TFieldRow> rows = {})
{
    TUserTypeRequest request;
    request.Connection.Location = QStringLiteral("/data/users.mdb");
    request.Connection.Database = QStringLiteral("users");
    request.Name = name;
    request.FieldRows = std::move(rows);
    return request;
}

} // namespace kivo::test
