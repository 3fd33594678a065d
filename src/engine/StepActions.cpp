/*
 * Carries out one step of an event. perform reads the action id and resolves the step's slots
 * through GivenValues. Fixed steps (windows, items, files, launching, mail and transfers, program
 * values, scripts) are handled directly. Other ids are looked up in the action catalogue and run
 * as a database step or an item action. Every failure is thrown as a StepError with a sentence for
 * the user, and each resolved value is appended to the caller's usedValues in reading order, with
 * passwords masked. waits uses the same id and slots to flag steps doing database, internet,
 * launch or script work.
 */
#include "engine/StepActions.h"
#include "engine/ScriptStep.h"

#include "engine/DatabaseSteps.h"
#include "engine/NetworkTransfers.h"
#include "engine/ProgramHost.h"
#include "engine/StepContext.h"
#include "engine/StepError.h"
#include "engine/ValueSources.h"
#include "functions/ActionCatalogue.h"
#include "functions/ValueSlot.h"
#include "model/ActionsU.h"
#include "model/GlobalFunctionsU.h"
#include "model/GlobalValuesU.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kivo {

namespace {

constexpr const char* kMaskedPassword = "********";
// 1 << 20 is 1,048,576 bytes. A 3.5 MB file is therefore copied in four reads, with the stop flag
// checked before each one.
constexpr qint64 kCopyChunk = 1 << 20;
// The attachment list of "Email Data" and other lists: entries each followed by this.
constexpr const char* kListSeparator = "||||";

// Resolves the given of a step and remembers what they gave.
class GivenValues
{
public:
    // Holds references only, so the action, resolver and list must outlive it. Every getter except
    // password appends its resolved value to the list, so the list follows the order in which the
    // step reads its slots.
    GivenValues(const TKivoAction& action, ValueResolver& values, QStringList& used)
        : m_action(action), m_values(values), m_used(used)
    {}

    QString text(int slot) { return keep(m_values.resolve(m_action, slot, SlotUse::Text)); }
    QString path(int slot) { return keep(m_values.resolve(m_action, slot, SlotUse::FileName)); }
    QString password(int slot)
    {
        // The real value is returned, but only the mask is recorded, so the used values never hold
        // a password.
        const QString value = m_values.resolve(m_action, slot, SlotUse::Text);
        m_used.append(QString::fromLatin1(kMaskedPassword));
        return value;
    }
    int number(int slot, const QString& what)
    {
        // The value is recorded before the range check, so an out-of-range number still appears in
        // the used values. Example: "3000000000" for the width fits a long long but not an int,
        // and fails as "The width 3000000000 is out of range."
        const QString value = keep(m_values.resolve(m_action, slot, SlotUse::Number));
        const long long number = ValueResolver::wholeNumber(value, what);
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            throw StepError(QStringLiteral("%1 %2 is out of range.").arg(what, value));
        return int(number);
    }
    QString decimal(int slot) { return keep(m_values.resolve(m_action, slot, SlotUse::Decimal)); }
    QString keep(const QString& value)
    {
        m_used.append(value);
        return value;
    }

private:
    const TKivoAction& m_action;
    ValueResolver& m_values;
    QStringList& m_used;
};

QString textParam(const TKivoAction& action, const char* key)
{
    return action.ParamsS.value(QString::fromLatin1(key));
}

// Turns a host refusal into a StepError carrying the host's reason unchanged.
void check(const HostResult& result)
{
    if (!result.ok())
        throw StepError(result.reason);
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

void requireFileName(const QString& path)
{
    if (path.isEmpty())
        throw StepError(QStringLiteral("No file name was given."));
}

// The folder test comes first so a folder gets the clearer message. A missing path is not a folder
// and falls through to the existence test.
void requireExistingFile(const QString& path)
{
    requireFileName(path);
    const QFileInfo info(path);
    if (info.isDir())
        throw StepError(QStringLiteral("%1 is a folder, not a file.").arg(nativePath(path)));
    if (!info.exists())
        throw StepError(QStringLiteral("The file %1 does not exist.").arg(nativePath(path)));
}

// Checks a file that is about to be written: its folder must exist and the path must not name a
// folder, but the file itself may be missing.
void requireFolderOf(const QString& path)
{
    requireFileName(path);
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        throw StepError(
            QStringLiteral("The folder %1 does not exist.").arg(nativePath(info.absolutePath())));
    if (info.isDir())
        throw StepError(QStringLiteral("%1 is a folder, not a file.").arg(nativePath(path)));
}

bool isWebAddress(const QString& text)
{
    // Only http, https and ftp count, ignoring case and after trimming.
    const QString trimmed = text.trimmed();
    return trimmed.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
           trimmed.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive);
}

bool hasScheme(const QString& text)
{
    const qsizetype colon = text.indexOf(QLatin1String("://"));
    if (colon <= 0)
        return text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
    for (qsizetype i = 0; i < colon; ++i) {
        if (!text.at(i).isLetterOrNumber() && text.at(i) != QLatin1Char('+'))
            return false;
    }
    return true;
}

// A program file: started directly rather than handed to the platform's opener, which would
// open it as a document (or refuse).
bool isProgramFile(const QString& path)
{
    // Needs a regular file with execute permission that can be opened. Its first four bytes then
    // decide: the ELF header or a "#!" script line.
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(4);
    return start == "\x7F"
                    "ELF" ||
           start.startsWith("#!");
}

// --- windows and items -------------------------------------------------------------------

QString chosenWindow(const TKivoAction& action, const char* key, StepContext& context)
{
    // The window name is used as typed, after trimming. Unlike windowOrMain, an empty name is
    // refused, and the name must exist in the running program.
    const QString window = textParam(action, key).trimmed();
    if (window.isEmpty())
        throw StepError(QStringLiteral("No window was chosen for this step."));
    if (!context.host.hasWindow(window))
        throw StepError(QStringLiteral("The window %1 does not exist.").arg(window));
    return window;
}

QString windowOrMain(const TKivoAction& action, const char* key, StepContext& context,
                     ValueResolver& values)
{
    // The resolver turns the parameter into a window name, and the host must still know that
    // window.
    const QString window = values.windowOrMain(textParam(action, key));
    if (!context.host.hasWindow(window))
        throw StepError(QStringLiteral("The window %1 does not exist.").arg(window));
    return window;
}

struct ItemTarget
{
    QString window;
    QString item;
};

ItemTarget namedItem(const TKivoAction& action, const char* key, StepContext& context,
                     ValueResolver& values)
{
    // The step gives only the item name. The resolver finds the window that holds it, and the host
    // confirms the pair.
    const QString item = textParam(action, key).trimmed();
    const QString window = values.windowOfItem(item);
    if (!context.host.hasItem(window, item))
        throw StepError(QStringLiteral("The window %1 has no item %2.").arg(window, item));
    return {window, item};
}

// --- files -------------------------------------------------------------------------------

void deleteFile(GivenValues& given)
{
    const QString path = given.path(1);
    // Folders and missing paths are rejected first, so a failing remove() means an existing file
    // could not be deleted.
    requireExistingFile(path);
    QFile file(path);
    if (!file.remove())
        throw StepError(QStringLiteral("The file %1 cannot be deleted: %2.")
                            .arg(nativePath(path), file.errorString()));
}

// Writes the copy beside the target and puts it in place when complete, so a failed copy never
// leaves a half-written file under the new name, and an existing target is replaced only by a
// whole copy.
void copyContents(const QString& from, const QString& to, const std::atomic<bool>& stop)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        throw StepError(QStringLiteral("The file %1 cannot be read: %2.")
                            .arg(nativePath(from), source.errorString()));
    QSaveFile target(to);
    if (!target.open(QIODevice::WriteOnly))
        throw StepError(QStringLiteral("The file %1 cannot be written: %2.")
                            .arg(nativePath(to), target.errorString()));
    while (!source.atEnd()) {
        // The flag is checked before each chunk, so a closing program stops a large copy within
        // one chunk and leaves no partial file.
        if (stop.load(std::memory_order_relaxed)) {
            target.cancelWriting();
            throw StepError(QStringLiteral("The program is closing."));
        }
        const QByteArray chunk = source.read(kCopyChunk);
        // An empty read with an error ends the loop. The error is reported after the loop, once
        // the save has been cancelled.
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError)
            break;
        // A short write (a full disk) is no error to QSaveFile: it must not be committed.
        if (target.write(chunk) != chunk.size()) {
            const QString reason = target.error() != QFileDevice::NoError
                                       ? target.errorString()
                                       : QStringLiteral("only part of it fits on the disk");
            target.cancelWriting();
            throw StepError(
                QStringLiteral("The file %1 cannot be written: %2.").arg(nativePath(to), reason));
        }
    }
    if (source.error() != QFileDevice::NoError) {
        target.cancelWriting();
        throw StepError(QStringLiteral("The file %1 cannot be read: %2.")
                            .arg(nativePath(from), source.errorString()));
    }
    // Flushed first: commit() misses a failure of its own last write (a full disk).
    if (!target.flush() || !target.commit())
        throw StepError(QStringLiteral("The file %1 cannot be written: %2.")
                            .arg(nativePath(to), target.errorString()));
}

// Steps that write a file under a name replace a file already there, as Copy a File, Save
// Data To File and downloads always have; renaming does the same. The old file goes only in
// the same moment the new one takes its name, so a failed step leaves it as it was.
void renameFile(GivenValues& given, const std::atomic<bool>& stop)
{
    const QString from = given.path(1);
    const QString to = given.path(2);
    requireExistingFile(from);
    requireFolderOf(to);
    // Renaming a file onto itself does nothing, including through a link or a different spelling
    // of the same path. A target that does not exist has an empty canonical path, so it never
    // matches the existing source.
    if (QFileInfo(to).canonicalFilePath() == QFileInfo(from).canonicalFilePath())
        return;
    // POSIX rename replaces an existing target in one step. It fails with EXDEV when the two names
    // are on different file systems, and that is the only failure handled by copying.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return;
    const int reason = errno;
    if (reason != EXDEV)
        throw StepError(QStringLiteral("The file %1 cannot be renamed: %2.")
                            .arg(nativePath(from), QString::fromLocal8Bit(std::strerror(reason))));
    // Onto another file system: a whole copy first, then the original goes.
    copyContents(from, to, stop);
    // The original is removed only after a whole, committed copy. If removal fails, both files
    // remain and the step fails naming both.
    QFile original(from);
    if (!original.remove())
        throw StepError(QStringLiteral("The file %1 was copied to %2 but cannot be removed: %3.")
                            .arg(nativePath(from), nativePath(to), original.errorString()));
}

void copyFile(GivenValues& given, const std::atomic<bool>& stop)
{
    const QString from = given.path(1);
    const QString to = given.path(2);
    requireExistingFile(from);
    requireFolderOf(to);
    // Copying a file onto itself is skipped instead of rewriting it from its own contents.
    if (QFileInfo(to).canonicalFilePath() == QFileInfo(from).canonicalFilePath())
        return;
    copyContents(from, to, stop);
}

void saveDataToFile(const TKivoAction& action, GivenValues& given, ValueResolver& values)
{
    const QString path = given.path(1);
    // The path is read before the text, so the used values list the path first. The text is
    // Param13 with its references substituted, written as UTF-8.
    const QString text = given.keep(values.substituteReferences(textParam(action, "Param13")));
    requireFolderOf(path);
    QSaveFile file(path);
    const QByteArray bytes = text.toUtf8();
    // Unbuffered, so that a failed write says why (a full disk) instead of "Unknown error".
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw StepError(QStringLiteral("The file %1 cannot be written: %2.")
                            .arg(nativePath(path), file.errorString()));
    // A write may take only part of the bytes; the next one then says why the rest cannot go.
    qint64 written = 0;
    while (written < bytes.size()) {
        const qint64 piece = file.write(bytes.constData() + written, bytes.size() - written);
        // A zero or negative result ends the loop. The shortfall is then caught below by comparing
        // written with the size.
        if (piece <= 0)
            break;
        written += piece;
    }
    // Flushed first: commit() misses a failure of its own last write.
    if (written != bytes.size() || !file.flush() || !file.commit()) {
        // When no device error is set, the shortfall is reported as a full disk.
        const QString reason = file.error() != QFileDevice::NoError
                                   ? file.errorString()
                                   : QStringLiteral("only part of it fits on the disk");
        file.cancelWriting();
        throw StepError(
            QStringLiteral("The file %1 cannot be written: %2.").arg(nativePath(path), reason));
    }
}

void launch(GivenValues& given, ProgramHost& host)
{
    // Text with a scheme goes to the platform opener untouched. Any other text is a path, made
    // absolute after localPath.
    const QString typed = given.text(1).trimmed();
    if (typed.isEmpty())
        throw StepError(QStringLiteral("No file or program was given."));
    if (hasScheme(typed)) {
        check(host.openWithPlatform(typed));
        return;
    }
    const QString path = QFileInfo(localPath(typed)).absoluteFilePath();
    if (!QFileInfo::exists(path))
        throw StepError(QStringLiteral("The file %1 does not exist.").arg(nativePath(path)));
    if (isProgramFile(path)) {
        // The program is started detached, with no arguments and its own folder as the working
        // directory, so the step does not wait for it to end.
        if (!QProcess::startDetached(path, {}, QFileInfo(path).absolutePath()))
            throw StepError(
                QStringLiteral("The program %1 could not be started.").arg(nativePath(path)));
        return;
    }
    // Any other existing file, such as a document, opens with the platform's opener.
    check(host.openWithPlatform(path));
}

// --- internet ----------------------------------------------------------------------------

QStringList attachmentPaths(const TKivoAction& action, ValueResolver& values)
{
    QStringList paths;
    // Example: "a||||b||||" splits into "a" and "b". Each entry is decoded into a value source,
    // resolved as a file name, and dropped if it resolves to empty.
    const QString list = textParam(action, "Param15b");
    for (const QString& entry : list.split(QLatin1String(kListSeparator), Qt::SkipEmptyParts)) {
        // Each entry carries a whole value source: a typed path or where to find one.
        const QString path = values.resolve(decodeAttachment(entry), SlotUse::FileName);
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths;
}

void emailData(const TKivoAction& action, GivenValues& given, StepContext& context,
               ValueResolver& values)
{
    MailMessage message;
    // Read in this order, so the used values list recipient, sender, subject, server, user, masked
    // password, port, body and then each attachment path.
    message.to = given.text(1);
    message.from = given.text(2);
    message.subject = given.text(3);
    SmtpServer server;
    server.host = given.text(4);
    server.user = given.text(5);
    server.password = given.password(6);
    server.port = given.number(7, QStringLiteral("The SMTP port"));
    // "0" is how the step says "use SSL".
    server.ssl = textParam(action, "Param13b").trimmed() == QLatin1String("0");
    message.body = given.keep(values.substituteReferences(textParam(action, "Param13")));
    message.attachments = attachmentPaths(action, values);
    for (const QString& attachment : message.attachments)
        given.keep(attachment);
    sendMail(message, server, context.fileLimits());
}

void downloadFile(GivenValues& given, StepContext& context)
{
    const QString address = given.text(1);
    const QString destination = given.path(2);
    // The destination folder is checked before any network transfer starts.
    requireFolderOf(destination);
    downloadInternetFile(address, destination, context.fileLimits());
}

void uploadFile(GivenValues& given, StepContext& context)
{
    FtpUpload upload;
    upload.host = given.text(1);
    upload.user = given.text(2);
    upload.password = given.password(3);
    upload.localFile = given.path(4);
    upload.directory = given.text(5);
    upload.fileName = given.text(6);
    // The local file must exist before the upload is attempted.
    requireExistingFile(upload.localFile);
    uploadToFtp(upload, context.fileLimits());
}

void openWebPage(GivenValues& given, ProgramHost& host)
{
    QString address = given.text(1).trimmed();
    if (address.isEmpty())
        throw StepError(QStringLiteral("No web address was given."));
    if (!hasScheme(address))
        address.prepend(QStringLiteral("http://"));
    check(host.openWithPlatform(address));
}

// --- item actions ------------------------------------------------------------------------

QString downloadPicture(const QString& address, std::unique_ptr<QTemporaryFile>& file,
                        StepContext& context)
{
    // The suffix is taken from the address's path without its query, so ".../cat.png?size=2" gives
    // "png", and it is kept on the temporary name.
    const QString suffix = QFileInfo(QUrl(address).path()).suffix();
    file = std::make_unique<QTemporaryFile>(
        TempFolder() + QStringLiteral("kivo-picture-XXXXXX") +
        (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    // The file is opened once only to create it and fix its unique name, then closed so the
    // download can write to that name. The caller's pointer owns it, and QTemporaryFile removes
    // the file when destroyed.
    if (!file->open())
        throw StepError(QStringLiteral("No temporary file for the picture can be made."));
    file->close();
    downloadInternetFile(address, file->fileName(), context.fileLimits());
    return file->fileName();
}

// Numbers of lines, options and tabs count from 1; volumes and track bar positions are percents.
void checkNumberRange(int actionId, int slot, int number)
{
    // Numbers for delete and open-tab actions, and slot 1 of the change actions, must be at least
    // 1; other slots of the change actions are not checked. Volume and track bar position must lie
    // from 0 to 100, so 150 fails. Every other action passes unchecked, and there is no upper
    // limit: whether a line exists is left to the widget.
    switch (actionId) {
    case kActionRadioDelete:
    case kActionTabMenuOpenTab:
    case kActionCheckListDelete:
    case kActionTextListDelete:
        break;
    case kActionCheckListChange:
    case kActionTextListChange:
        if (slot != 1)
            return;
        break;
    case kActionMediaVolume:
    case kActionTrackBarPosition:
        if (number < 0 || number > 100)
            throw StepError(QStringLiteral("%1 is not a percentage from 0 to 100.").arg(number));
        return;
    default:
        return;
    }
    if (number < 1)
        throw StepError(
            QStringLiteral("%1 is not a line, option or tab number: the first one is 1.")
                .arg(number));
}

SlotUse useOf(int actionId, int valueKind)
{
    // Example: a number slot of the number field action resolves as a decimal, so "2.5" reaches
    // the widget unchanged. The same slot kind on any other action must hold a whole number.
    switch (valueKind) {
    case kValueNumber:
        // A number field keeps decimals; line, option and tab numbers are whole.
        return actionId == kActionNumberFieldNumber ? SlotUse::Decimal : SlotUse::Number;
    case kValueFileName:
        return SlotUse::FileName;
    default:
        return SlotUse::Text;
    }
}

void itemAction(const TKivoAction& action, const ActionInfo& info, GivenValues& given,
                StepContext& context)
{
    ItemActionRequest request;
    request.actionId = info.id;
    request.itemType = info.itemType;
    // Item actions name the item in Param5 and its window in Param9. Both must be set and known to
    // the host before any slot is resolved.
    request.item = textParam(action, "Param5").trimmed();
    request.window = textParam(action, "Param9").trimmed();
    if (request.item.isEmpty() || request.window.isEmpty())
        throw StepError(QStringLiteral("No item was chosen for this step."));
    if (!context.host.hasWindow(request.window))
        throw StepError(QStringLiteral("The window %1 does not exist.").arg(request.window));
    if (!context.host.hasItem(request.window, request.item))
        throw StepError(
            QStringLiteral("The window %1 has no item %2.").arg(request.window, request.item));

    // A picture at a web address is fetched here, off the user-interface thread; the widget
    // then loads a local file, removed again when the step ends.
    std::unique_ptr<QTemporaryFile> picture;
    // Slots are resolved in catalogue order and appended one by one, so request.values follows
    // that order.
    for (const TValueSlotInfo& slot : info.valueSlots) {
        QString value;
        switch (useOf(info.id, slot.valueKind)) {
        case SlotUse::Number: {
            // The number is range-checked after conversion and sent on as plain decimal digits.
            const int number = given.number(slot.slot, QStringLiteral("The number"));
            checkNumberRange(info.id, slot.slot, number);
            value = QString::number(number);
            break;
        }
        case SlotUse::Decimal:
            value = given.decimal(slot.slot);
            break;
        case SlotUse::FileName: {
            // Media and pictures may also come from the web: only a typed path is a local path.
            const QString location = given.text(slot.slot).trimmed();
            // A typed location goes through localPath. A web address is downloaded only for the
            // image-load action and passed on unchanged for the others.
            if (!isWebAddress(location))
                value = localPath(location);
            else if (info.id == kActionImageLoad)
                value = downloadPicture(location, picture, context);
            else
                value = location;
            break;
        }
        case SlotUse::Text:
            value = given.text(slot.slot);
            break;
        }
        request.values.append(value);
    }
    // picture is still alive here, so the downloaded file exists while the widget loads it and is
    // removed when the function returns.
    check(context.host.runItemAction(request));
}

// Names are what "[[=Name]]" refers to and keys of the user's store: no brackets, no slashes.
void setProgramValue(const TKivoAction& action, GivenValues& given, ValueResolver& values)
{
    // The name comes straight from Param13, trimmed, rather than from a value source.
    const QString name = textParam(action, "Param13").trimmed();
    if (name.isEmpty())
        throw StepError(QStringLiteral("The program value has no name."));
    // Example: "score[1]" fails on "[", with a message naming the whole name.
    for (const QChar forbidden : {QLatin1Char('['), QLatin1Char(']'), QLatin1Char('/'),
                                  QLatin1Char('\\'), QLatin1Char('=')}) {
        if (name.contains(forbidden))
            throw StepError(QStringLiteral("The name of a program value may not hold \"%1\": %2.")
                                .arg(forbidden)
                                .arg(name));
    }
    const QString value = given.text(1);
    given.keep(name);
    // Param4 equal to 1 keeps the value between runs. The value was recorded in the used values
    // before the name.
    values.setProgramValue(name, value, action.ParamsI.value(QStringLiteral("Param4")) == 1);
}

} // namespace

bool StepActions::waits(const TKivoAction& action)
{
    // True for the launch, mail, download, upload, image-load and script steps, for database
    // conditions and catalogue database steps, and for any step with a slot whose source is the
    // internet. Otherwise false, including for an id the catalogue does not know.
    const int id = action.ParamsI.value(QStringLiteral("ActionID"));
    switch (id) {
    case kActionLaunchFile:
    case kActionEmailData:
    case kActionDownloadFile:
    case kActionUploadFtp:
    case kActionImageLoad:
    case kActionScript:
        return true;
    default:
        break;
    }
    // A condition that reads a database waits for it like a database step.
    if (isDatabaseCondition(action))
        return true;
    const ActionInfo* info = findAction(id);
    if (!info)
        return false;
    if (info->db.isSet())
        return true;
    for (const TValueSlotInfo& slot : info->valueSlots) {
        // Each slot's source is stored as an integer parameter under a key derived from the slot.
        if (action.ParamsI.value(slot.key(kSlotSource)) == kSourceInternet)
            return true;
    }
    return false;
}

void StepActions::perform(const TKivoAction& action, StepContext& context, ValueResolver& values,
                          QStringList& usedValues)
{
    const int id = action.ParamsI.value(QStringLiteral("ActionID"));
    ProgramHost& host = context.host;
    GivenValues given(action, values, usedValues);
    // Steps handled here are matched first; the catalogue is consulted only for the ids left over.
    switch (id) {
    case kActionDisplayMessage:
        check(host.showMessage(given.text(1)));
        return;
    case kActionResizeWindow: {
        // Width and height are resolved before the window is checked, so a bad number is reported
        // even when the window is also wrong.
        const int width = given.number(1, QStringLiteral("The width"));
        const int height = given.number(2, QStringLiteral("The height"));
        check(host.resizeWindow(windowOrMain(action, "Param1c", context, values), width, height));
        return;
    }
    case kActionHideWindow:
        check(host.hideWindow(chosenWindow(action, "Param1", context)));
        return;
    case kActionShowWindow:
        check(host.showWindow(chosenWindow(action, "Param1", context)));
        return;
    case kActionCloseProgram:
        check(host.closeProgram());
        return;
    case kActionMoveWindow: {
        const int left = given.number(1, QStringLiteral("The left position"));
        const int top = given.number(2, QStringLiteral("The top position"));
        check(host.moveWindow(windowOrMain(action, "Param1c", context, values), left, top));
        return;
    }
    case kActionHideComponent: {
        const ItemTarget target = namedItem(action, "Param1", context, values);
        check(host.hideComponent(target.window, target.item));
        return;
    }
    case kActionShowComponent: {
        const ItemTarget target = namedItem(action, "Param1", context, values);
        check(host.showComponent(target.window, target.item));
        return;
    }
    case kActionMoveComponent: {
        // Here the item is checked before the two positions are resolved.
        const ItemTarget target = namedItem(action, "Param5", context, values);
        const int left = given.number(1, QStringLiteral("The left position"));
        const int top = given.number(2, QStringLiteral("The top position"));
        check(host.moveComponent(target.window, target.item, left, top));
        return;
    }
    case kActionDeleteFile:
        deleteFile(given);
        return;
    case kActionRenameFile:
        renameFile(given, context.stop);
        return;
    case kActionCopyFile:
        copyFile(given, context.stop);
        return;
    case kActionBeep:
        check(host.beep());
        return;
    case kActionLaunchFile:
        launch(given, host);
        return;
    case kActionMinimizeToTray:
        check(host.minimiseToTray());
        return;
    case kActionRestoreFromTray:
        check(host.restoreFromTray());
        return;
    case kActionTrayBalloon:
        check(host.showTrayBalloon(given.text(1)));
        return;
    case kActionEmailData:
        emailData(action, given, context, values);
        return;
    case kActionSaveDataToFile:
        saveDataToFile(action, given, values);
        return;
    case kActionDownloadFile:
        downloadFile(given, context);
        return;
    case kActionUploadFtp:
        uploadFile(given, context);
        return;
    case kActionStartTimer:
        check(host.startTimer());
        return;
    case kActionStopTimer:
        check(host.stopTimer());
        return;
    case kActionToggleFullScreen:
        check(host.toggleFullScreen());
        return;
    case kActionOpenWebPage:
        openWebPage(given, host);
        return;
    case kActionOrderCustomFunction:
    case kActionCustomFunction:
        // Both custom-function steps always fail in a built program.
        throw StepError(QStringLiteral("The custom function is not available in this program."));
    case kActionSetProgramValue:
        setProgramValue(action, given, values);
        return;
    case kActionScript:
        runScriptStep(action, context);
        return;
    default:
        break;
    }
    // Ids not matched above: unknown ids, and catalogue entries that are neither database steps
    // nor item actions, fail with the same message.
    const ActionInfo* info = findAction(id);
    if (!info)
        throw StepError(QStringLiteral("This program does not know the step %1.").arg(id));
    if (info->db.isSet()) {
        // Database steps receive usedValues directly rather than through the GivenValues wrapper.
        performDatabaseStep(action, *info, context, values, usedValues);
        return;
    }
    if (!info->isItemAction())
        throw StepError(QStringLiteral("This program does not know the step %1.").arg(id));
    itemAction(action, *info, given, context);
}

} // namespace kivo
