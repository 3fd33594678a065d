/*
 * Generates user types and the forms that go with them, and edits or deletes them. CreateUserType
 * stores the user type first, so that its position is known, and widens every table's permission
 * list to that position. It then builds the Sign Up form, whose button adds a record to the user
 * type's table and hides the form, and the Overview form, with buttons for the tables that grant
 * it Read or Write. When asked, it also places a register button on the main window's login panel
 * that opens the Sign Up form. Edit and Delete change only the stored user type and the tables'
 * entries; the generated forms stay as they are.
 */
#include "database/UserTypeGenerator.h"

#include "database/FormBuilder.h"
#include "database/RecordInputs.h"
#include "functions/ActionCatalogue.h"
#include "functions/ComponentReference.h"

#include <QSet>

#include <algorithm>

namespace kivo {

namespace {

// Names are compared exactly, case included.
bool hasItem(const TWindow& window, const QString& name)
{
    return std::any_of(window.ArrItems.begin(), window.ArrItems.end(),
                       [&](const TItem& item) { return item.Name == name; });
}

int signUpForm(TDataContext& context, const TUserTypeRequest& request,
               const std::vector<TField>& fields)
{
    TProject& project = context.Project;
    const QString heading =
        QStringLiteral("New ") + readableName(request.Name) + QStringLiteral(" User");
    const int index = addGeneratedWindow(context, heading);
    FormBuilder form(context, index);
    form.label(10, 10, heading);
    // placeFieldRows returns the y below the last field row. The button goes 10 pixels under it,
    // and the window ends 80 pixels below the button's top.
    const int y = placeFieldRows(form, RecordForm::SignUp, fields, request.PasswordField);
    const int button = form.button(kCaptionLeft, y + 10, 80, 25, QStringLiteral("Sign Up"));
    form.window().Height = y + 90;

    const QString windowName = form.windowName();
    // There is one entry per field: "name=" and then the reference to its "_db" input on this
    // form. Each entry is followed by the list separator, so the map ends with one.
    QString fieldMap;
    for (const TField& field : fields)
        fieldMap += field.Name + QLatin1Char('=') +
                    componentReference(windowName, field.Name + QStringLiteral("_db")) +
                    QLatin1String(kListSeparator);
    TKivoAction add =
        makeStep(project, kActionAddRecord, QStringLiteral("Add New Record To Table"));
    // Param1 is the step's database name: the file for MS Access, as it has always been, and
    // the "Database:" text for a server, where the location is the host.
    add.ParamsS.insert(QStringLiteral("Param1"), request.Connection.Dbms == kDbmsAccess
                                                     ? request.Connection.Location
                                                     : request.Connection.Database);
    add.ParamsS.insert(QStringLiteral("Param13"), request.Connection.Location);
    // The records go into the table named like the user type.
    add.ParamsS.insert(QStringLiteral("Param3"), request.Name);
    add.ParamsS.insert(QStringLiteral("Param11"), request.Connection.Port);
    add.ParamsI.insert(QStringLiteral("Param2"), request.Connection.Dbms);
    add.ParamsS.insert(QStringLiteral("Param5"), request.Connection.parameterList());
    add.ParamsS.insert(QStringLiteral("Param9"), fieldMap);
    TKivoAction hide = makeStep(project, kActionHideWindow, QStringLiteral("Hide a Window"));
    hide.ParamsS.insert(QStringLiteral("Param1"), windowName);
    // The record is added from the inputs before the form is hidden.
    appendStep(form.item(button), std::move(add));
    appendStep(form.item(button), std::move(hide));
    return index;
}

int overviewForm(TDataContext& context, int userTypePosition)
{
    TProject& project = context.Project;
    const int index = addGeneratedWindow(context, QStringLiteral("Overview | Home"));
    FormBuilder form(context, index);
    form.window().Height = 60;
    const QString caption = QStringLiteral("Overview");
    form.add(kItemLabel, 10, 10, form.textWidth(caption, kGeneratedFontPoints) + 25, 28, {},
             caption, 12);
    // Tables that already grant the new user type something get their buttons; a further table
    // goes one row lower, so that no two buttons lie on top of each other.
    int y = 50;
    for (const TEntity& table : project.ArrEntities) {
        const TPermissions granted = permissionsFor(table, userTypePosition);
        if (!(granted.Read || granted.Write))
            continue;
        const QString buttonCaption =
            QStringLiteral("View ") + readableName(table.Name) + QStringLiteral(" Records");
        // A table that grants Read gets a view_<table>_db button at x 20. One that grants Write
        // gets a new_<table>_db button at x 110 on the same row, with the same caption.
        if (granted.Read)
            form.button(20, y, 80, 25, buttonCaption,
                        QStringLiteral("view_") + table.Name + QStringLiteral("_db"));
        if (granted.Write)
            form.button(110, y, 80, 25, buttonCaption,
                        QStringLiteral("new_") + table.Name + QStringLiteral("_db"), kFontUnset);
        y += 30;
    }
    // The height grows by 30 for each row after the first. With no table or one table, y ends at
    // 50 or 80 and the height is 130; with two tables y ends at 110 and the height is 160.
    form.window().Height = 130 + std::max(0, y - 80);
    return index;
}

} // namespace

std::vector<TField> userTypeFieldsFromRows(const std::vector<TFieldRow>& rows)
{
    std::vector<TField> fields;
    QSet<QString> seen;
    for (const TFieldRow& row : rows) {
        const QString name = row.Name.trimmed();
        // Duplicates are found without regard to case, so of "Email" and "email" only the first is
        // kept. The type is not checked and may stay empty.
        if (name.isEmpty() || seen.contains(name.toLower()))
            continue;
        seen.insert(name.toLower());
        // The type as a word: a type typed into the cell's blank filler has spaces around it.
        fields.push_back({name, row.Type.trimmed()});
    }
    return fields;
}

void addRegisterButton(TDataContext& context, const TUserType& userType)
{
    TProject& project = context.Project;
    TWindow& main = project.ArrWindows[0];
    const QString panelName = QString::fromLatin1(kLoginPanelName);
    // Without the login panel on the main window, nothing is placed and nothing else changes.
    if (!hasItem(main, panelName))
        return;
    // Each register button goes to the right of those already in the panel.
    int x = 15;
    // Children are found by their trimmed parent name. For example, a single child at X 15 with
    // width 100 puts the new button at x 125.
    for (const TItem& item : main.ArrItems) {
        if (item.ParentName.trimmed() == panelName)
            x = std::max(x, item.X + item.Width + 10);
    }
    FormBuilder form(context, 0);
    const QString name = userType.Name + QStringLiteral("_reg");
    const QString caption = QStringLiteral("Register as ") + readableName(userType.Name);
    const int width = std::max(100, form.textWidth(caption, kGeneratedFontPoints) + 20);
    const int button =
        form.add(kItemButton, x, 15, width, 25, name, caption, kGeneratedFontPoints, panelName);
    appendClearingSteps(project, userType.SUFIndex, form.item(button));
    TKivoAction show = makeStep(project, kActionShowWindow, QStringLiteral("Show a Window"));
    // The Sign Up form is named by its window name, and an invalid index gives an empty name. For
    // this reason CreateUserType sets SUFIndex before calling here.
    show.ParamsS.insert(QStringLiteral("Param1"),
                        validWindowIndex(project, userType.SUFIndex)
                            ? project.ArrWindows[size_t(userType.SUFIndex)].Name
                            : QString());
    appendStep(form.item(button), std::move(show));

    // The panel keeps a list of what lies in it, as for items dropped into it by hand.
    TWindow& window = project.ArrWindows[0];
    auto entry = std::find_if(window.ArrPanels.begin(), window.ArrPanels.end(),
                              [&](const TMyPanel& panel) { return panel.Name == panelName; });
    // A panel item without an entry in ArrPanels gets one, starting at -1. PanelCount holds the
    // last index of ArrPanels, not their number.
    if (entry == window.ArrPanels.end()) {
        window.ArrPanels.push_back({panelName, -1, {}});
        window.PanelCount = lastIndex(window.ArrPanels);
        entry = window.ArrPanels.end() - 1;
    }
    entry->ArrChildren.append(name);
    // Children likewise holds the last index of ArrChildren: 0 for one child.
    entry->Children = int(entry->ArrChildren.size()) - 1;
}

int CreateUserType(TDataContext& context, const TUserTypeRequest& request)
{
    TProject& project = context.Project;
    TUserType userType;
    userType.Name = request.Name;
    userType.UsernameField = request.UsernameField;
    userType.PasswordField = request.PasswordField;
    userType.ArrFields = userTypeFieldsFromRows(request.FieldRows);
    project.ArrUserTypes.push_back(userType);
    // UserTypes() serves as the last index, so after the push_back it is the new user type's
    // position: 0 for the first one.
    const int position = project.UserTypes();

    // Every table gets an entry for the new user type, all off, so that entry k stays the k-th
    // user type's. An entry a project file already held for that position is kept.
    for (TEntity& table : project.ArrEntities) {
        if (table.ArrUsers.size() <= size_t(position))
            table.ArrUsers.resize(size_t(position) + 1);
    }

    const int signUp = signUpForm(context, request, userType.ArrFields);
    const int overview = overviewForm(context, position);
    // The stored user type is fetched again after the forms are built. Its indexes are set before
    // addRegisterButton, which reads SUFIndex.
    TUserType& stored = project.ArrUserTypes[size_t(position)];
    stored.SUFIndex = signUp;
    stored.OFIndex = overview;
    if (request.OfferRegisterButton)
        addRegisterButton(context, stored);
    return position;
}

void EditUserType(TProject& project, int userTypeIndex, const TUserTypeRequest& request)
{
    // Valid indexes run from 0 to UserTypes() inclusive; any other index is ignored.
    if (userTypeIndex < 0 || userTypeIndex > project.UserTypes())
        return;
    TUserType& userType = project.ArrUserTypes[size_t(userTypeIndex)];
    userType.Name = request.Name;
    userType.UsernameField = request.UsernameField;
    userType.PasswordField = request.PasswordField;
    userType.ArrFields = userTypeFieldsFromRows(request.FieldRows);
}

void DeleteUserType(TProject& project, int userTypeIndex)
{
    if (userTypeIndex < 0 || userTypeIndex > project.UserTypes())
        return;
    // The button is removed before the user type, because its name is derived from the user type's
    // name.
    removeItemNamed(project.ArrWindows[0],
                    project.ArrUserTypes[size_t(userTypeIndex)].Name + QStringLiteral("_reg"));
    project.ArrUserTypes.erase(project.ArrUserTypes.begin() + userTypeIndex);
    // Erasing each table's entry at the same position keeps entry k the k-th user type's, as later
    // entries move down. Window indexes are left as they are.
    for (TEntity& table : project.ArrEntities) {
        if (size_t(userTypeIndex) < table.ArrUsers.size())
            table.ArrUsers.erase(table.ArrUsers.begin() + userTypeIndex);
    }
}

} // namespace kivo
