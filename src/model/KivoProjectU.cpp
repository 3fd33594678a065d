/*
 * Saves a TProject as one tagged document and loads it back. Inside a KivoProject element the
 * writer puts Properties, ArrEntities, ArrUserTypes, AllWindows, ProgramItems and NecessaryFiles,
 * in that order. The result is either a standalone file that replaces the old one only once
 * complete, or a document placed after a payload offset inside an existing program file. The
 * reader finds the document element and reads the same sections in the same order from one
 * TagSource, mending damaged window numbers and dropping records cut off before their name. Tag
 * format errors and mended values are counted into a ReadResult, which tells the caller how far
 * the document was read.
 */
#include "model/KivoProjectU.h"

#include "model/GlobalFunctionsU.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace kivo {

namespace {

// Menus deeper than this are cut off rather than followed into a stack overflow.
constexpr int kMaxMenuDepth = 64;

// Writes no count of its own: the caller writes FieldCount just before, and readFields sizes its
// result from that.
void writeFields(TagWriter& out, const std::vector<TField>& fields)
{
    WriteRaw(out, "<Fields>");
    for (const TField& field : fields) {
        WriteRaw(out, "<Field>");
        WriteTag(out, QStringLiteral("Name"), field.Name);
        WriteTag(out, QStringLiteral("FieldType"), field.FieldType);
        WriteRaw(out, "</Field>");
    }
    WriteRaw(out, "</Fields>");
}

// Counts here are last indices, so a project with one window writes 0. The window count goes out
// under two names, and readAll reads the one called WindowCount.
void writeProperties(TagWriter& out, const TProject& project)
{
    WriteRaw(out, "<Properties>");
    WriteTagInt(out, QStringLiteral("Type"), project.Type);
    WriteTag(out, QStringLiteral("ProgramLocation"), project.ProgramLocation);
    WriteTag(out, QStringLiteral("Title"), project.Title);
    WriteTagInt(out, QStringLiteral("Windows"), project.WindowCount());
    WriteTagBool(out, QStringLiteral("UseSplash"), project.UseSplash);
    WriteTagInt(out, QStringLiteral("SplashSeconds"), project.SplashSeconds);
    WriteTag(out, QStringLiteral("SplashPath"), project.SplashPath);
    WriteTagBool(out, QStringLiteral("UseTimer"), project.UseTimer);
    WriteTagInt(out, QStringLiteral("MilliSeconds"), project.MilliSeconds);
    WriteTagBool(out, QStringLiteral("UseTray"), project.UseTray);
    WriteTagInt(out, QStringLiteral("WindowCount"), project.WindowCount());
    // CustomFunctions is written here; readAll does not read it back.
    WriteTagInt(out, QStringLiteral("CustomFunctions"), project.CustomFunctions);
    WriteTagInt(out, QStringLiteral("Entities"), project.Entities());
    WriteTagInt(out, QStringLiteral("UserTypes"), project.UserTypes());
    WriteRaw(out, "</Properties>");
}

void writeEntities(TagWriter& out, const TProject& project)
{
    WriteRaw(out, "<ArrEntities>");
    for (const TEntity& entity : project.ArrEntities) {
        WriteRaw(out, "<Entity>");
        WriteTag(out, QStringLiteral("Name"), entity.Name);
        WriteTagInt(out, QStringLiteral("NRFIndex"), entity.NRFIndex);
        WriteTagInt(out, QStringLiteral("ERFIndex"), entity.ERFIndex);
        WriteTagInt(out, QStringLiteral("VAFIndex"), entity.VAFIndex);
        WriteTagInt(out, QStringLiteral("FieldCount"), entity.FieldCount());
        writeFields(out, entity.ArrFields);
        // One entry per user type, even when the table's list is shorter.
        WriteRaw(out, "<Users>");
        // Loops over every user type position, from 0 to UserTypes(). A table whose permission
        // list is shorter still writes one entry per user type, with the missing ones all false,
        // and readEntities reads exactly one UserPermissions per user type.
        for (int user = 0; user <= project.UserTypes(); ++user) {
            const TPermissions permissions = user < static_cast<int>(entity.ArrUsers.size())
                                                 ? entity.ArrUsers[size_t(user)]
                                                 : TPermissions{};
            WriteRaw(out, "<UserPermissions>");
            WriteTagBool(out, QStringLiteral("Read"), permissions.Read);
            WriteTagBool(out, QStringLiteral("Write"), permissions.Write);
            WriteTagBool(out, QStringLiteral("Update"), permissions.Update);
            WriteTagBool(out, QStringLiteral("Delete"), permissions.Delete);
            WriteRaw(out, "</UserPermissions>");
        }
        WriteRaw(out, "</Users>");
        WriteRaw(out, "</Entity>");
    }
    WriteRaw(out, "</ArrEntities>");
}

void writeUserTypes(TagWriter& out, const TProject& project)
{
    WriteRaw(out, "<ArrUserTypes>");
    for (const TUserType& userType : project.ArrUserTypes) {
        WriteRaw(out, "<UserType>");
        WriteTag(out, QStringLiteral("Name"), userType.Name);
        WriteTagInt(out, QStringLiteral("SUFIndex"), userType.SUFIndex);
        WriteTagInt(out, QStringLiteral("SIFIndex"), userType.SIFIndex);
        WriteTagInt(out, QStringLiteral("CPFIndex"), userType.CPFIndex);
        WriteTagInt(out, QStringLiteral("OFIndex"), userType.OFIndex);
        WriteTag(out, QStringLiteral("UsernameField"), userType.UsernameField);
        WriteTag(out, QStringLiteral("PasswordField"), userType.PasswordField);
        WriteTagInt(out, QStringLiteral("FieldCount"), userType.FieldCount());
        writeFields(out, userType.ArrFields);
        WriteRaw(out, "</UserType>");
    }
    WriteRaw(out, "</ArrUserTypes>");
}

void writeWindows(TagWriter& out, const TProject& project)
{
    WriteRaw(out, "<AllWindows>");
    // A window record carries its items in AllComponents and its menu tree. The picture named in
    // BGImage is embedded later, by writeNecessaryFiles.
    for (const TWindow& window : project.ArrWindows) {
        WriteRaw(out, "<Window>");
        WriteTagInt(out, QStringLiteral("X"), window.X);
        WriteTagInt(out, QStringLiteral("Y"), window.Y);
        WriteTag(out, QStringLiteral("Name"), window.Name);
        WriteTag(out, QStringLiteral("Title"), window.Title);
        WriteTagInt(out, QStringLiteral("Width"), window.Width);
        WriteTagInt(out, QStringLiteral("Height"), window.Height);
        WriteTagInt(out, QStringLiteral("BGType"), window.BGType);
        WriteTagInt(out, QStringLiteral("BGColor"), window.BGColor);
        WriteTag(out, QStringLiteral("BGImage"), window.BGImage);
        WriteTagInt(out, QStringLiteral("BorderType"), window.BorderType);
        WriteTagBool(out, QStringLiteral("UseMainMenu"), window.UseMainMenu);
        WriteTagInt(out, QStringLiteral("WindowState"), window.WindowState);
        WriteTagInt(out, QStringLiteral("WindowStyle"), window.WindowStyle);
        WriteTagBool(out, QStringLiteral("BGImageStretch"), window.BGImageStretch);
        WriteTagInt(out, QStringLiteral("ItemsCount"), window.ItemsCount());
        WriteRaw(out, "<AllComponents>");
        for (const TItem& item : window.ArrItems)
            item.WriteXML(out);
        WriteRaw(out, "</AllComponents>");
        // The menu is written only when UseMainMenu is set; the reader asks for a MainMenu element
        // either way.
        if (window.UseMainMenu) {
            WriteRaw(out, "<MainMenu>");
            KivoProject::writeMenu(out, window.MainMenuLink);
            WriteRaw(out, "</MainMenu>");
        }
        WriteRaw(out, "</Window>");
    }
    WriteRaw(out, "</AllWindows>");
}

// Files are embedded at the end of the document. Each window's background is named by the window's
// position (BGImage0, BGImage1 and so on), which readNecessaryFiles uses to hand it back to the
// same window.
void writeNecessaryFiles(TagWriter& out, const TProject& project)
{
    WriteRaw(out, "<NecessaryFiles>");
    WriteTagFile(out, QStringLiteral("DefaultIcon"), project.DefaultIcon);
    for (size_t i = 0; i < project.ArrWindows.size(); ++i)
        WriteTagFile(out, QStringLiteral("BGImage%1").arg(i), project.ArrWindows[i].BGImage);
    WriteTagFile(out, QStringLiteral("SplashScreenFile"), project.SplashPath);
    WriteRaw(out, "</NecessaryFiles>");
}

// --- reading -------------------------------------------------------------------------------

std::vector<TField> readFields(TagSource& record, int fieldCount)
{
    // The stored FieldCount is weighed against the Field openings really inside Fields; each
    // TField then takes the next Field record in order.
    TagSource fields = ReadTagSource(record, QStringLiteral("Fields"));
    std::vector<TField> result(
        countFromLast(boundedLastIndex(fieldCount, fields.countOpenings("Field"))));
    for (TField& field : result) {
        TagSource one = ReadTagSource(fields, QStringLiteral("Field"));
        field.Name = ReadTag(one, QStringLiteral("Name"));
        field.FieldType = ReadTag(one, QStringLiteral("FieldType"));
    }
    return result;
}

// Permissions are sized from userTypeCount, which readAll takes from the document before the user
// types themselves are read. That is why entities can come first although they refer to user types
// by position.
void readEntities(TagSource& document, TProject& project, int entityCount, int userTypeCount)
{
    TagSource entities = ReadContainer(document, QStringLiteral("ArrEntities"));
    project.ArrEntities.assign(
        countFromLast(boundedLastIndex(entityCount, entities.countOpenings("Entity"))), TEntity{});
    for (TEntity& entity : project.ArrEntities) {
        TagSource record = ReadTagSource(entities, QStringLiteral("Entity"));
        entity.Name = ReadTag(record, QStringLiteral("Name"));
        entity.NRFIndex = ReadTagInt(record, QStringLiteral("NRFIndex"));
        entity.ERFIndex = ReadTagInt(record, QStringLiteral("ERFIndex"));
        entity.VAFIndex = ReadTagInt(record, QStringLiteral("VAFIndex"));
        const int fieldCount = ReadTagInt(record, QStringLiteral("FieldCount"));
        // Sized before reading, so a table always holds one entry per user type, even when its
        // Users container holds fewer records.
        entity.ArrUsers.assign(countFromLast(userTypeCount), TPermissions{});
        entity.ArrFields = readFields(record, fieldCount);
        // Each entry takes the next UserPermissions record; for a document written by
        // writeEntities, the records and entries match one to one.
        TagSource users = ReadTagSource(record, QStringLiteral("Users"));
        for (TPermissions& permissions : entity.ArrUsers) {
            TagSource one = ReadTagSource(users, QStringLiteral("UserPermissions"));
            permissions.Read = ReadTagBool(one, QStringLiteral("Read"));
            permissions.Write = ReadTagBool(one, QStringLiteral("Write"));
            permissions.Update = ReadTagBool(one, QStringLiteral("Update"));
            permissions.Delete = ReadTagBool(one, QStringLiteral("Delete"));
        }
    }
}

// userTypeCount has already been weighed by readAll against the UserType openings in the document,
// so it is used here as it stands.
void readUserTypes(TagSource& document, TProject& project, int userTypeCount)
{
    TagSource userTypes = ReadContainer(document, QStringLiteral("ArrUserTypes"));
    project.ArrUserTypes.assign(countFromLast(userTypeCount), TUserType{});
    for (TUserType& userType : project.ArrUserTypes) {
        TagSource record = ReadTagSource(userTypes, QStringLiteral("UserType"));
        userType.Name = ReadTag(record, QStringLiteral("Name"));
        userType.SUFIndex = ReadTagInt(record, QStringLiteral("SUFIndex"));
        userType.SIFIndex = ReadTagInt(record, QStringLiteral("SIFIndex"));
        userType.CPFIndex = ReadTagInt(record, QStringLiteral("CPFIndex"));
        userType.OFIndex = ReadTagInt(record, QStringLiteral("OFIndex"));
        userType.UsernameField = ReadTag(record, QStringLiteral("UsernameField"));
        userType.PasswordField = ReadTag(record, QStringLiteral("PasswordField"));
        const int fieldCount = ReadTagInt(record, QStringLiteral("FieldCount"));
        userType.ArrFields = readFields(record, fieldCount);
    }
}

// A window's place and size as stored. Anything else (missing, "abc", a negative size) is
// damage: counted, so that the user is told, and mended to what a new window has, so that no
// program is ever built with a window the reader made up.
int readWindowNumber(TagSource& record, const QString& name, int newWindowValue, bool isSize,
                     int& damaged)
{
    const TagContent content = ReadTagContent(record, name);
    const QByteArrayView text = content.view();
    int value = 0;
    // from_chars must consume the whole text, so "12px", " 12" and a number too large for int all
    // count as damage. For example, an X of "abc" returns 150 and adds one to damaged; a Width of
    // "-20" returns 463, while an X of "-20" is kept, because only sizes must not be negative.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    const bool number = !text.isEmpty() && error == std::errc() && end == text.data() + text.size();
    if (number && !(isSize && value < 0))
        return value;
    ++damaged;
    return newWindowValue;
}

void readWindow(TagSource& record, TWindow& window, int& damaged)
{
    // The values of a new main window are the fallback for damaged place and size, the same for
    // every window position.
    const TWindow fresh = TProject::newMainWindow();
    // The decoded picture is design-time state; clearing it stops a picture decoded for this
    // slot's earlier content from staying with the new values.
    window.BGBitmap = QImage();
    window.X = readWindowNumber(record, QStringLiteral("X"), fresh.X, false, damaged);
    window.Y = readWindowNumber(record, QStringLiteral("Y"), fresh.Y, false, damaged);
    window.Name = ReadTag(record, QStringLiteral("Name"));
    window.Title = ReadTag(record, QStringLiteral("Title"));
    window.Width = readWindowNumber(record, QStringLiteral("Width"), fresh.Width, true, damaged);
    window.Height = readWindowNumber(record, QStringLiteral("Height"), fresh.Height, true, damaged);
    window.BGType = ReadTagInt(record, QStringLiteral("BGType"));
    window.BGColor = ReadTagInt(record, QStringLiteral("BGColor"));
    window.BGImage = ReadTag(record, QStringLiteral("BGImage"));
    window.BorderType = ReadTagInt(record, QStringLiteral("BorderType"));
    window.UseMainMenu = ReadTagBool(record, QStringLiteral("UseMainMenu"));
    window.WindowState = ReadTagInt(record, QStringLiteral("WindowState"));
    window.WindowStyle = ReadTagInt(record, QStringLiteral("WindowStyle"));
    window.BGImageStretch = ReadTagBool(record, QStringLiteral("BGImageStretch"));
    const int itemsCount = ReadTagInt(record, QStringLiteral("ItemsCount"));
    TagSource components = ReadContainer(record, QStringLiteral("AllComponents"));
    // Cleared before sizing, so every slot starts as a default item rather than keeping its
    // earlier content.
    window.ArrItems.clear();
    // The stored last index is weighed against the ComponentItem openings actually present in
    // AllComponents.
    window.setItemsCount(boundedLastIndex(itemsCount, components.countOpenings("ComponentItem")));
    for (size_t i = 0; i < window.ArrItems.size(); ++i) {
        TItem& item = window.ArrItems[i];
        // Format errors are counted across the whole program, so comparing with the count taken
        // here tells whether this item's record raised any.
        const int errorsBefore = TagFormatErrors();
        item.ReadXML(components);
        // An item whose record was cut off before its name is no item the user made: showing
        // it would put a nameless control of size -1 on the window.
        if (TagFormatErrors() != errorsBefore && item.Name.isEmpty()) {
            // For example, if item 3 fails this way, last index 2 keeps items 0 to 2, and the
            // records after it are not read.
            window.setItemsCount(int(i) - 1);
            break;
        }
    }
}

// Must run after the windows are read: each BGImage element is matched to the window at the same
// position, and that window's stored path gives the extracted file its name.
void readNecessaryFiles(TagSource& document, TProject& project, const ReaderHooks& hooks)
{
    TagSource files = ReadContainer(document, QStringLiteral("NecessaryFiles"));
    // The icon has no stored path, so it is extracted under the name icon.ico and handed to
    // OnIconExtracted; project.DefaultIcon is not changed here.
    const QString iconPath =
        ExtractTagFile(files, QStringLiteral("DefaultIcon"), QString(), QStringLiteral("icon.ico"));
    if (hooks.OnIconExtracted)
        hooks.OnIconExtracted(iconPath);
    // Extracted files keep the file name of the stored path, so the names written back on the
    // next save are the same: they must not grow with every open and save.
    for (size_t i = 0; i < project.ArrWindows.size(); ++i) {
        TWindow& window = project.ArrWindows[i];
        window.BGImage = ExtractTagFile(files, QStringLiteral("BGImage%1").arg(i), window.BGImage);
    }
    // Like the backgrounds, the splash file keeps the name of the path read from Properties.
    project.SplashPath =
        ExtractTagFile(files, QStringLiteral("SplashScreenFile"), project.SplashPath);
}

// damaged counts what is wrong without being a format error of the tags themselves.
void readAll(TagSource& document, TProject& project, const ReaderHooks& hooks, int& damaged)
{
    // Sections are read in the order writeDocument writes them.
    TagSource properties = ReadContainer(document, QStringLiteral("Properties"));
    project.Type = ReadTagInt(properties, QStringLiteral("Type"));
    // Any stored type other than the two known ones becomes a blank application.
    if (project.Type != TProject::kBlankApplication && project.Type != TProject::kDataApplication)
        project.Type = TProject::kBlankApplication;
    project.ProgramLocation = ReadTag(properties, QStringLiteral("ProgramLocation"));
    project.Title = ReadTag(properties, QStringLiteral("Title"));
    project.UseSplash = ReadTagBool(properties, QStringLiteral("UseSplash"));
    project.SplashSeconds = ReadTagInt(properties, QStringLiteral("SplashSeconds"));
    project.SplashPath = ReadTag(properties, QStringLiteral("SplashPath"));
    project.UseTimer = ReadTagBool(properties, QStringLiteral("UseTimer"));
    project.MilliSeconds = ReadTagInt(properties, QStringLiteral("MilliSeconds"));
    project.UseTray = ReadTagBool(properties, QStringLiteral("UseTray"));
    const int windowCount = ReadTagInt(properties, QStringLiteral("WindowCount"));
    // Weighed against UserType openings anywhere in the document, because readEntities needs the
    // number before the ArrUserTypes container is read.
    const int userTypeCount = boundedLastIndex(ReadTagInt(properties, QStringLiteral("UserTypes")),
                                               document.countOpenings("UserType"));
    const int entityCount = ReadTagInt(properties, QStringLiteral("Entities"));

    readEntities(document, project, entityCount, userTypeCount);
    readUserTypes(document, project, userTypeCount);

    TagSource windows = ReadContainer(document, QStringLiteral("AllWindows"));
    // There is always a window 0, whatever a damaged document claims. A document without any
    // is damaged; it gets the window a new project has rather than a nameless one of size -1.
    const int windowsStored = windows.countOpenings("Window");
    // The max with 0 keeps at least one window, even when the stored last index is -1 or no Window
    // record exists.
    const int lastWindow = std::max(0, boundedLastIndex(windowCount, windowsStored));
    project.ArrWindows.assign(countFromLast(lastWindow), TWindow{});
    if (windowsStored == 0) {
        ++damaged;
        project.ArrWindows[0] = TProject::newMainWindow();
    }
    // For a document without windows the loop does not run, and the fallback window 0 stays as it
    // is.
    for (size_t i = 0; i < project.ArrWindows.size() && windowsStored > 0; ++i) {
        TWindow& window = project.ArrWindows[i];
        const int errorsBefore = TagFormatErrors();
        TagSource record = ReadContainer(windows, QStringLiteral("Window"));
        readWindow(record, window, damaged);
        // A window cut off before its name is dropped with the rest, as an item is.
        if (i > 0 && TagFormatErrors() != errorsBefore && window.Name.isEmpty()) {
            // For example, if window 2 fails this way, resize(2) keeps windows 0 and 1. Window 0
            // is never dropped, whatever its name.
            project.ArrWindows.resize(i);
            break;
        }
        // OnItemRead hears (0, index) once per item, for the items of window 0 only, after that
        // window is fully read.
        if (i == 0 && hooks.OnItemRead) {
            for (int item = 0; item <= window.ItemsCount(); ++item)
                hooks.OnItemRead(0, item);
        }
        // Read even when UseMainMenu is off; an absent MainMenu leaves the link as a default entry
        // with no sub entries.
        TagSource menu = ReadTagSource(record, QStringLiteral("MainMenu"));
        window.MainMenuLink = TMenuEntry{};
        KivoProject::readMenu(menu, window.MainMenuLink);
    }

    // The three program items are read in the order they were written: tray, program, timer.
    TagSource programItems = ReadContainer(document, QStringLiteral("ProgramItems"));
    project.TrayItem.ReadXML(programItems);
    project.ProgramItem.ReadXML(programItems);
    project.TimerItem.ReadXML(programItems);
    // The slot, not the stored code, says which program item this is.
    project.TrayItem.ItemType = kItemTray;
    project.ProgramItem.ItemType = kItemProgram;
    project.TimerItem.ItemType = kItemTimer;

    // Runs after the window loop, so backgrounds are extracted only for the windows that are kept.
    readNecessaryFiles(document, project, hooks);

    project.ArrWindows[0].PageControlCount = -1;
    // OnDocumentRead comes last, after the files are extracted.
    if (hooks.OnDocumentRead)
        hooks.OnDocumentRead();
}

} // namespace

// Any item on any window whose PackageName differs from kStandardPackage, an empty one included,
// moves the document to kLargePayloadOffset. The program items are not looked at.
qint64 KivoProject::payloadOffset(const TProject& project)
{
    for (const TWindow& window : project.ArrWindows) {
        for (const TItem& item : window.ArrItems) {
            if (item.PackageName != QLatin1String(kStandardPackage))
                return kLargePayloadOffset;
        }
    }
    return kPayloadOffset;
}

void KivoProject::writeDocument(const TProject& project, QIODevice& device,
                                const std::function<void(int)>& onProgress)
{
    // Progress is reported at 10 before the sections and at 30 after the windows; writeProject
    // reports 99 afterwards.
    TagWriter out(device);
    WriteRaw(out, "<KivoProject>");
    if (onProgress)
        onProgress(10);
    // Entities come before user types, just as readAll reads them; on reading, the user type count
    // from Properties sizes the entity permissions.
    writeProperties(out, project);
    writeEntities(out, project);
    writeUserTypes(out, project);
    writeWindows(out, project);
    if (onProgress)
        onProgress(30);
    WriteRaw(out, "<ProgramItems>");
    project.TrayItem.WriteXML(out);
    project.ProgramItem.WriteXML(out);
    project.TimerItem.WriteXML(out);
    WriteRaw(out, "</ProgramItems>");
    writeNecessaryFiles(out, project);
    WriteRaw(out, "</KivoProject>");
    // The writer is flushed before returning, so the document is complete in the device before the
    // caller closes or commits it.
    out.flush();
}

namespace {

void writeProgramImage(const TProject& project, const QString& path,
                       const std::function<void(int)>& onProgress)
{
    QFile file(path);
    // ReadWrite opens the existing file without truncating it, so the program bytes before the
    // offset are kept.
    if (!file.open(QIODevice::ReadWrite))
        throw WriteError("Cannot open " + path.toStdString() + ": " +
                         file.errorString().toStdString());
    // The offset depends on the items' packages, so it is worked out anew on every save.
    const qint64 offset = KivoProject::payloadOffset(project);
    // Pad a short stub up to the payload offset in 256-byte blocks, then cut it there so a
    // document from an earlier build is replaced.
    if (file.size() < offset) {
        file.seek(file.size());
        const QByteArray block(256, '\0');
        qint64 size = file.size();
        QByteArray padding;
        // For example, a 1000-byte file with offset 1200 gets one 256-byte block, reaching 1256,
        // and resize then cuts it back to 1200.
        while (size < offset) {
            padding += block;
            size += block.size();
        }
        if (file.write(padding) != padding.size())
            throw WriteError("Cannot write " + path.toStdString());
    }
    if (!file.resize(offset) || !file.seek(offset))
        throw WriteError("Cannot write " + path.toStdString());
    KivoProject::writeDocument(project, file, onProgress);
    file.close();
    // Errors of buffered writes can show only once the file is closed, so the error state is
    // checked after close.
    if (file.error() != QFileDevice::NoError)
        throw WriteError("Cannot write " + path.toStdString());
}

void writeProjectFile(const TProject& project, const QString& path,
                      const std::function<void(int)>& onProgress)
{
    // The new file replaces the old one only when it is complete, so a failed save never
    // destroys the previous project.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw WriteError("Cannot create " + path.toStdString() + ": " +
                         file.errorString().toStdString());
    try {
        KivoProject::writeDocument(project, file, onProgress);
    } catch (const WriteError&) {
        // The user hears which file could not be written, and why.
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        // A WriteError from the document writer becomes one that names the path and carries the
        // file's own error text.
        throw WriteError("Cannot write " + path.toStdString() + ": " + reason);
    } catch (...) {
        // Any other exception also discards the partial file before it propagates.
        file.cancelWriting();
        throw;
    }
    // commit() flushes its buffer too, but does not notice when that last write fails (a full
    // disk): it would put a cut-off project in place of the user's. Flushing first catches it.
    if (!file.flush() || !file.commit())
        throw WriteError("Cannot write " + path.toStdString() + ": " +
                         file.errorString().toStdString());
}

} // namespace

void KivoProject::writeProject(TProject& project, const QString& path, const WriterHooks& hooks)
{
    // OnGather receives the project before anything is written and can change it, which is why the
    // project is not const here.
    if (hooks.OnGather)
        hooks.OnGather(project);
    // 99 is reported once the file is closed.
    auto progress = [&hooks](int percent) {
        if (hooks.OnProgress)
            hooks.OnProgress(percent);
    };
    // Only an existing .exe gets the document written into it after the payload offset. Any other
    // path, an .exe that does not yet exist included, gets a standalone document through the save
    // file.
    if (fileExtension(path).toLower() == QLatin1String(".exe") && QFileInfo::exists(path))
        writeProgramImage(project, path, progress);
    else
        writeProjectFile(project, path, progress);
    progress(99);
}

QString readSummary(const ReadResult& result)
{
    // For example, 1 window and 3 items give "1 window and 3 items"; 2 windows and 1 item give "2
    // windows and 1 item".
    const auto counted = [](int count, const char* one, const char* many) {
        return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
    };
    return counted(result.windowsRead, "window", "windows") + QStringLiteral(" and ") +
           counted(result.itemsRead, "item", "items");
}

// A plain substring test anywhere in the bytes; readDocument uses it to leave the open project
// untouched when it fails.
bool KivoProject::isProjectDocument(const QByteArray& text)
{
    return text.contains("<KivoProject>");
}

namespace {

// The first "<KivoProject>" element of the text, found the way the tag reader finds elements.
// Nested "KivoProject" tags count; without a closing tag the rest of the text is the document.
bool findDocumentElement(QByteArrayView text, qsizetype& contentBegin, qsizetype& contentEnd,
                         bool& closed)
{
    constexpr QByteArrayView kOpening = "<KivoProject>";
    constexpr QByteArrayView kClosing = "</KivoProject>";
    // The closing tag lies at the far end of a document: the search must be fast.
    const auto find = [&text](QByteArrayView what, qsizetype from) -> qsizetype {
        const void* hit = memmem(text.data() + from, size_t(text.size() - from), what.data(),
                                 size_t(what.size()));
        return hit ? static_cast<const char*>(hit) - text.data() : -1;
    };
    const qsizetype open = find(kOpening, 0);
    if (open < 0)
        return false;
    contentBegin = open + kOpening.size();
    contentEnd = text.size();
    closed = false;
    // depth counts open KivoProject elements, and each opening met before the next closing raises
    // it. For example, <KivoProject>a<KivoProject>b</KivoProject>c</KivoProject> ends at the
    // second closing tag, with content a<KivoProject>b</KivoProject>c.
    qsizetype depth = 1;
    qsizetype pos = contentBegin;
    // The next opening is searched for again only after it has been passed, not on every closing.
    qsizetype nextOpening = find(kOpening, pos);
    for (;;) {
        const qsizetype nextClosing = find(kClosing, pos);
        // With more openings than closings, the content runs to the end of the text and closed
        // stays false.
        if (nextClosing < 0)
            return true;
        if (nextOpening >= 0 && nextOpening < nextClosing) {
            ++depth;
            pos = nextOpening + kOpening.size();
            nextOpening = find(kOpening, pos);
            continue;
        }
        if (--depth == 0) {
            contentEnd = nextClosing;
            closed = true;
            return true;
        }
        pos = nextClosing + kClosing.size();
    }
}

// Jumps from one '&' to the next with memchr and answers true at the first &le; or &ge;; other
// entities do not count.
bool hasEscapedBrackets(QByteArrayView text)
{
    const char* data = text.data();
    const qsizetype size = text.size();
    for (qsizetype at = 0; at < size;) {
        const char* amp = static_cast<const char*>(memchr(data + at, '&', size_t(size - at)));
        if (!amp)
            return false;
        at = amp - data;
        // The size check keeps memcmp inside the text when the '&' is among the last three bytes.
        if (size - at >= 4 && (memcmp(amp, "&le;", 4) == 0 || memcmp(amp, "&ge;", 4) == 0))
            return true;
        ++at;
    }
    return false;
}

// The content of the document element as the source every other element is read from: a range
// of the file's own bytes when they need neither their line breaks mended nor their brackets
// unescaped, so that a document full of pictures is not copied.
TagSource documentSource(const QByteArray& file)
{
    qsizetype begin = 0;
    qsizetype end = 0;
    QByteArray text = file;
    // normalisedRange decides whether the file's bytes can be used as they are. When it fails, the
    // lines are normalised into a copy, and the whole copy becomes the range.
    if (!normalisedRange(text, begin, end)) {
        text = NormaliseTextLines(file);
        begin = 0;
        end = text.size();
    }
    const QByteArrayView whole(text.constData() + begin, end - begin);
    qsizetype contentBegin = 0;
    qsizetype contentEnd = 0;
    bool closed = false;
    if (!findDocumentElement(whole, contentBegin, contentEnd, closed))
        return {};
    if (!closed) {
        // Containers cut short still give what they hold, so a damaged document opens as far
        // as it goes; the reader's caller learns from the format errors that it was damaged.
        TagSource source(text, begin, end);
        ReadContainer(source, QStringLiteral("KivoProject"));
    }
    const QByteArrayView content = whole.sliced(contentBegin, contentEnd - contentBegin);
    if (hasEscapedBrackets(content))
        return TagSource(unescapeTagText(content.toByteArray()));
    return TagSource(text, begin + contentBegin, begin + contentEnd);
}

} // namespace

ReadResult KivoProject::readDocument(TProject& project, const QByteArray& text,
                                     const ReaderHooks& hooks)
{
    ReadResult result;
    // Something that is no project document at all must not wipe the open project.
    if (!isProjectDocument(text)) {
        result.error = QStringLiteral("The file is not a Kivo project document.");
        return result;
    }
    // Set before reading, so the caller can tell a damaged project document from a file that is no
    // project at all.
    result.recognised = true;
    // TagFormatErrors is a running total, so the errors of this read are the difference from the
    // count taken here.
    const int errorsBefore = TagFormatErrors();
    // However damaged, a document makes one error report per read.
    const TagReportScope oneReport;
    try {
        TagSource document = documentSource(text);
        int damaged = 0;
        readAll(document, project, hooks, damaged);
        // A document cut short lacks its later elements anyway: what is missing counts only
        // when the tags themselves are whole.
        const int tagErrors = TagFormatErrors() - errorsBefore;
        // Tag errors take precedence over mended values: 2 tag errors and 3 mended window numbers
        // report 2, and with no tag errors the 3 are reported.
        const int formatErrors = tagErrors > 0 ? tagErrors : damaged;
        result.complete = formatErrors == 0;
        if (!result.complete)
            result.error = formatErrors == 1
                               ? QStringLiteral("The document is damaged: 1 element is cut short "
                                                "or malformed.")
                               : QStringLiteral("The document is damaged: %1 elements are cut "
                                                "short or malformed.")
                                     .arg(formatErrors);
    } catch (const std::exception& error) {
        // What was read so far stays in the model.
        result.error =
            QStringLiteral("The document is damaged: %1").arg(QString::fromStdString(error.what()));
    }
    // Counted even after an exception, from whatever the model holds now: windowsRead is the
    // number of windows, and itemsRead is the sum of items over all windows.
    result.windowsRead = project.WindowCount() + 1;
    for (const TWindow& window : project.ArrWindows)
        result.itemsRead += window.ItemsCount() + 1;
    return result;
}

ReadResult KivoProject::readProject(TProject& project, const QString& path,
                                    const ReaderHooks& hooks)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ReadResult result;
        // An unopenable file returns before readDocument, so the project is left as it was.
        result.error = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return result;
    }
    return readDocument(project, file.readAll(), hooks);
}

void KivoProject::writeMenu(TagWriter& out, const TMenuEntry& entry)
{
    // Each entry becomes a MenuItem holding itemdata and then subitems, the nesting readMenu
    // walks.
    WriteRaw(out, "<MenuItem><itemdata>");
    WriteTag(out, QStringLiteral("caption"), entry.Caption);
    WriteTag(out, QStringLiteral("name"), entry.Name);
    WriteTag(out, QStringLiteral("shortcut"), ShortCutToText(entry.ShortCut));
    WriteTagBool(out, QStringLiteral("enabled"), entry.Enabled);
    WriteRaw(out, "</itemdata><subitems>");
    for (const TMenuEntry& sub : entry.SubEntries)
        writeMenu(out, sub);
    WriteRaw(out, "</subitems></MenuItem>");
}

void KivoProject::readMenu(TagSource& source, TMenuEntry& entry, int depth)
{
    // Cleared first, so an absent or blank MenuItem leaves the entry with no sub entries, while
    // its other fields stay as they were.
    entry.SubEntries.clear();
    TagSource item = ReadTagSource(source, QStringLiteral("MenuItem"));
    if (item.isBlank())
        return;
    TagSource data = ReadTagSource(item, QStringLiteral("itemdata"));
    entry.Caption = ReadTag(data, QStringLiteral("caption"));
    entry.Name = ReadTag(data, QStringLiteral("name"));
    entry.ShortCut = TextToShortCut(ReadTag(data, QStringLiteral("shortcut")));
    entry.Enabled = ReadTagBool(data, QStringLiteral("enabled"));

    TagSource subItems = ReadTagSource(item, QStringLiteral("subitems")).withoutLineBreaks();
    // At kMaxMenuDepth the sub entries of this entry are not read and stay empty, so recursion
    // goes at most that far below the depth of the first call.
    while (depth < kMaxMenuDepth && !subItems.isBlank()) {
        const int readBefore = subItems.takeCount();
        entry.SubEntries.emplace_back();
        readMenu(subItems, entry.SubEntries.back(), depth + 1);
        // Something that is no menu entry would never be consumed; stop there.
        if (subItems.takeCount() == readBefore) {
            // The entry added for the attempt is removed again, so no blank menu entry is left
            // behind.
            entry.SubEntries.pop_back();
            break;
        }
    }
}

} // namespace kivo
