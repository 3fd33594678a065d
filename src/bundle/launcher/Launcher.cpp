// The start part of a portable program: it unpacks the program's bundle once into the user's
// cache, checks it, and runs the runtime from there with the bundle's libraries. It links only
// the C library and zstd, statically, so that it starts on any Linux desktop.

#include "bundle/BundleFormat.h"

#include <zstd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kivo::bundle;

namespace {

// Room for the program's icon, written by the builder exactly as into the runtime stub, so the
// desktop and the runtime find it in the program file itself.
constexpr unsigned kResourceSectionSize = 1024 * 1024;
__attribute__((section(".kivores"), used))
const unsigned char kKivoResSection[kResourceSectionSize] = {
    'K', 'V', 'R', 'S', 1, 0, 0, 0, 16, 0, 0, 0,
};

constexpr int kExitCannotStart = 127;
constexpr std::size_t kReadChunk = 1 << 20;
pid_t g_child = -1;

std::string g_programPath;
int g_programFd = -1;

bool showWithBundledRuntime(const std::string& title, const std::string& text);

void showWithDesktopViewer(const std::string& text)
{
    const pid_t viewer = fork();
    if (viewer == 0) {
        execlp("zenity", "zenity", "--error", "--no-markup", ("--text=" + text).c_str(),
               static_cast<char*>(nullptr));
        execlp("kdialog", "kdialog", "--error", text.c_str(), static_cast<char*>(nullptr));
        execlp("xmessage", "xmessage", "-center", text.c_str(), static_cast<char*>(nullptr));
        _exit(1);
    }
    if (viewer > 0)
        waitpid(viewer, nullptr, 0);
}

[[noreturn]] void failStart(const std::string& reason)
{
    // A failure while the first one is being shown ends the program quietly: it was said.
    static bool failing = false;
    if (failing)
        std::exit(kExitCannotStart);
    failing = true;
    const std::string line = g_programPath + ": " + reason;
    std::fprintf(stderr, "%s\n", line.c_str());
    // With a display, the user who double-clicked the program sees it too: in a message box of
    // the bundled runtime where an intact one can be had, else in a desktop's usual viewer.
    const char* noDialog = std::getenv("KIVO_RUNTIME_NO_DIALOG");
    const bool dialogs = !noDialog || std::strcmp(noDialog, "1") != 0;
    if (dialogs && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))) {
        const std::size_t slash = g_programPath.rfind('/');
        const std::string title =
            slash == std::string::npos ? g_programPath : g_programPath.substr(slash + 1);
        const std::string text = "This program cannot start: " + reason + ".";
        if (!showWithBundledRuntime(title, text))
            showWithDesktopViewer(text + "\n\n" + g_programPath);
    }
    std::exit(kExitCannotStart);
}

const char* damagedMessage()
{
    return "this program file is cut short or was altered (its bundle does not match its "
           "check sum); get a new copy of it";
}

bool readAt(int fd, void* buffer, std::size_t size, off_t offset)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (size > 0) {
        const ssize_t got = pread(fd, bytes, size, offset);
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put <= 0)
            return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool makeFolders(const std::string& path, mode_t mode)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

int removeOne(const char* path, const struct stat*, int type, struct FTW*)
{
    if (type == FTW_DP)
        rmdir(path);
    else
        unlink(path);
    return 0;
}

void removeTree(const std::string& path)
{
    nftw(path.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
}

std::string cacheRoot()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/')
        return std::string(cache) + "/kivo/programs";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/.cache/kivo/programs";
    return {};
}

// An entry is trusted when its manifest names this bundle and every file it lists is there
// with its size: an entry cut short by a full disk or a crash is written again.
bool entryIsComplete(const std::string& entry, const std::string& name)
{
    FILE* manifest = std::fopen((entry + "/" + kManifestName).c_str(), "r");
    if (!manifest)
        return false;
    char line[4096];
    bool complete = std::fgets(line, sizeof(line), manifest) && name + "\n" == line;
    while (complete && std::fgets(line, sizeof(line), manifest)) {
        char* space = std::strchr(line, ' ');
        if (!space)
            break;
        *space = '\0';
        std::string path = space + 1;
        if (!path.empty() && path.back() == '\n')
            path.pop_back();
        struct stat info
        {};
        complete = lstat((entry + "/" + path).c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                   std::to_string(info.st_size) == line;
    }
    std::fclose(manifest);
    return complete;
}

struct Part
{
    Header header;
    std::uint64_t offset = 0; // of its header
};

struct Bundle
{
    std::vector<Part> parts; // the runtime's part first, then those of the program's items
    std::uint64_t documentOffset = 0;
    std::uint64_t dataOffset = 0; // the carried files, 0 when the program has none

    // A program with one part shares its cache entry with every program of that part; one with
    // more parts gets the entry of its combination.
    std::string cacheName() const
    {
        if (parts.size() == 1)
            return parts.front().header.cacheName();
        Sha256 combined;
        for (const Part& part : parts)
            combined.add(part.header.hash, kHashSize);
        return Sha256::hex(combined.finish().data(), kCacheNameBytes);
    }
};

// The runtime's part of the program being started, once its header was read: a damaged program
// may still have it intact to say what is wrong.
std::vector<Part> g_firstPart;

Bundle findBundle(int fd, std::uint64_t fileSize)
{
    std::uint8_t ehdr[64];
    Bundle bundle;
    if (!readAt(fd, ehdr, sizeof(ehdr), 0))
        failStart(damagedMessage());
    std::uint64_t at = elfImageEnd(ehdr, sizeof(ehdr));
    std::uint8_t header[kHeaderSize];
    // The parts follow one another; the first is always there.
    while (at != 0 && at + kHeaderSize <= fileSize &&
           readAt(fd, header, kHeaderSize, static_cast<off_t>(at))) {
        Part part;
        if (!readHeader(header, part.header))
            break;
        part.offset = at;
        if (part.header.compressedSize == 0 ||
            part.header.compressedSize >= fileSize - at - kHeaderSize)
            failStart(damagedMessage());
        at += kHeaderSize + part.header.compressedSize;
        bundle.parts.push_back(part);
        if (g_firstPart.empty())
            g_firstPart.push_back(part);
    }
    if (bundle.parts.empty())
        failStart(damagedMessage());
    bundle.documentOffset = at;
    std::uint8_t data[kDataHeaderSize];
    if (bundle.documentOffset + kDataHeaderSize < fileSize &&
        readAt(fd, data, kDataHeaderSize, static_cast<off_t>(bundle.documentOffset)) &&
        std::memcmp(data, kDataMagic, sizeof(kDataMagic)) == 0) {
        bundle.dataOffset = bundle.documentOffset;
        bundle.documentOffset += getU64(data + sizeof(kDataMagic));
        if (bundle.documentOffset >= fileSize || bundle.documentOffset <= bundle.dataOffset)
            failStart(damagedMessage());
    }
    return bundle;
}

// Reads a part's compressed bytes; with a hash, only when they match it.
bool readPart(int fd, const Part& part, std::vector<std::uint8_t>& compressed, bool check)
{
    const std::uint64_t size = part.header.compressedSize;
    compressed.resize(size);
    Sha256 hash;
    for (std::uint64_t done = 0; done < size; done += kReadChunk) {
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk, size - done));
        if (!readAt(fd, compressed.data() + done, take,
                    static_cast<off_t>(part.offset + kHeaderSize + done)))
            return false;
        if (check)
            hash.add(compressed.data() + done, take);
    }
    return !check || std::memcmp(hash.finish().data(), part.header.hash, kHashSize) == 0;
}

// Every part is checked against its hash before anything is unpacked.
void checkParts(int fd, const Bundle& bundle)
{
    std::vector<std::uint8_t> compressed;
    for (const Part& part : bundle.parts) {
        if (!readPart(fd, part, compressed, true))
            failStart(damagedMessage());
    }
}

// A checked part's archive; empty when it does not unpack.
std::vector<std::uint8_t> partArchive(int fd, const Part& part)
{
    std::vector<std::uint8_t> compressed;
    std::vector<std::uint8_t> raw(part.header.rawSize);
    if (!readPart(fd, part, compressed, false))
        return {};
    const std::size_t got =
        ZSTD_decompress(raw.data(), raw.size(), compressed.data(), compressed.size());
    if (ZSTD_isError(got) || got != raw.size())
        return {};
    return raw;
}

// Writes one part's files into the folder and lists them in the manifest. A file an earlier
// part already brought (a library two parts need) is the same file and is kept. False when the
// disk is full or the folder cannot be written; the caller removes the folder then.
bool unpackPart(const std::string& folder, const std::vector<std::uint8_t>& raw,
                std::string& manifest)
{
    std::size_t at = 0;
    while (at < raw.size()) {
        if (raw.size() - at < 2)
            return false;
        const std::size_t pathLength = raw[at] | (raw[at + 1] << 8);
        at += 2;
        if (raw.size() - at < pathLength + 12)
            return false;
        const std::string path(reinterpret_cast<const char*>(raw.data() + at), pathLength);
        at += pathLength;
        const std::uint32_t mode =
            raw[at] | (raw[at + 1] << 8) | (raw[at + 2] << 16) | (std::uint32_t(raw[at + 3]) << 24);
        const std::uint64_t size = getU64(raw.data() + at + 4);
        at += 12;
        if (raw.size() - at < size || path.empty() || path.find("..") != std::string::npos ||
            path[0] == '/')
            return false;
        const std::string target = folder + "/" + path;
        const std::size_t slash = target.rfind('/');
        if (!makeFolders(target.substr(0, slash), 0700))
            return false;
        const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0700);
        if (fd < 0 && errno == EEXIST) {
            at += size;
            continue;
        }
        if (fd < 0)
            return false;
        const bool written = writeAll(fd, raw.data() + at, size);
        if (close(fd) != 0 || !written)
            return false;
        at += size;
        manifest += std::to_string(size) + " " + path + "\n";
    }
    return true;
}

// Unpacks every part into the folder, the manifest last.
bool unpackInto(int fd, const std::string& folder, const Bundle& bundle, const std::string& name)
{
    std::string manifest = name + "\n";
    for (const Part& part : bundle.parts) {
        // One part in memory at a time: the web engine's alone is a few hundred megabytes.
        const std::vector<std::uint8_t> raw = partArchive(fd, part);
        if (raw.empty() || !unpackPart(folder, raw, manifest))
            return false;
    }
    const std::string manifestPath = folder + "/" + kManifestName;
    const int out = open(manifestPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return false;
    const bool written =
        writeAll(out, reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size());
    // No fsync: it would force every unpacked file to the disk on each first start. An entry
    // that a crash left with files cut short or empty fails the size check of its manifest at
    // the next start and is written again.
    return close(out) == 0 && written;
}

struct Entry
{
    std::string folder;
    bool temporary = false; // a private folder of this start only, removed at its end
};

// The cache entry of this bundle: reused when complete, else unpacked beside it and renamed
// into place, so that another start never sees it half-written.
Entry cachedEntry(int fd, const Bundle& bundle)
{
    const std::string name = bundle.cacheName();
    const std::string root = cacheRoot();
    if (!root.empty()) {
        const std::string entry = root + "/" + name;
        if (entryIsComplete(entry, name))
            return {entry, false};
    }
    // Checked before anything is written, so that a damaged file leaves no trace.
    checkParts(fd, bundle);
    if (!root.empty() && makeFolders(root, 0700)) {
        chmod(root.c_str(), 0700);
        std::string scratch = root + "/." + name + ".XXXXXX";
        if (mkdtemp(scratch.data())) {
            const std::string entry = root + "/" + name;
            if (unpackInto(fd, scratch, bundle, name)) {
                for (int attempt = 0; attempt < 3; ++attempt) {
                    if (rename(scratch.c_str(), entry.c_str()) == 0)
                        return {entry, false};
                    // Another start got there first, or a damaged entry is in the way.
                    if (entryIsComplete(entry, name)) {
                        removeTree(scratch);
                        return {entry, false};
                    }
                    std::string damaged = root + "/." + name + ".damaged.XXXXXX";
                    if (mkdtemp(damaged.data()) &&
                        rename(entry.c_str(), (damaged + "/x").c_str()) == 0)
                        removeTree(damaged);
                }
            }
            removeTree(scratch);
        }
    }
    // The cache cannot be written: this start gets a private folder of its own.
    const char* tmp = std::getenv("TMPDIR");
    std::string scratch = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/kivo-program-XXXXXX";
    if (!mkdtemp(scratch.data()))
        failStart("cannot unpack: no writable cache or temporary folder (" +
                  std::string(std::strerror(errno)) + ")");
    if (!unpackInto(fd, scratch, bundle, name)) {
        removeTree(scratch);
        failStart("cannot unpack into " + scratch + ": the disk may be full");
    }
    return {scratch, true};
}

// The runtime of an intact part of this program, or else of any complete cache entry (another
// program of the same builder), shows the start failure in a message box. False when there is
// none or it could not show it.
bool showWithBundledRuntime(const std::string& title, const std::string& text)
{
    Entry entry;
    std::vector<std::uint8_t> compressed;
    if (g_programFd >= 0 && !g_firstPart.empty() &&
        readPart(g_programFd, g_firstPart.front(), compressed, true)) {
        Bundle runtimeOnly;
        runtimeOnly.parts = g_firstPart;
        entry = cachedEntry(g_programFd, runtimeOnly);
    }
    const std::string root = cacheRoot();
    if (entry.folder.empty() && !root.empty()) {
        if (DIR* folder = opendir(root.c_str())) {
            while (const dirent* found = readdir(folder)) {
                const std::string name = found->d_name;
                if (name.empty() || name[0] == '.')
                    continue;
                if (entryIsComplete(root + "/" + name, name)) {
                    entry.folder = root + "/" + name;
                    break;
                }
            }
            closedir(folder);
        }
    }
    if (entry.folder.empty())
        return false;
    const std::string runtime = entry.folder + "/" + kRuntimeName;
    int status = -1;
    const pid_t shower = fork();
    if (shower == 0) {
        setenv("LD_LIBRARY_PATH", (entry.folder + "/" + kLibraryFolder).c_str(), 1);
        setenv(kStartFailureVariable, text.c_str(), 1);
        setenv(kStartFailureTitleVariable, title.c_str(), 1);
        // The reason is on stderr once already; the runtime's own notes would only blur it.
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0) {
            dup2(quiet, STDOUT_FILENO);
            dup2(quiet, STDERR_FILENO);
        }
        execl(runtime.c_str(), runtime.c_str(), static_cast<char*>(nullptr));
        _exit(kExitCannotStart);
    }
    if (shower > 0)
        while (waitpid(shower, &status, 0) < 0 && errno == EINTR) {
        }
    if (entry.temporary)
        removeTree(entry.folder);
    return shower > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The runtime gets the bundle's libraries; the variables changed for it are saved so that it
// gives programs it starts the user's own environment back.
void prepareRuntimeEnvironment(const std::string& folder, const Bundle& bundle)
{
    std::string changed;
    for (const char* variable : kChangedVariables) {
        const std::string saved = std::string(kSavedVariablePrefix) + variable;
        if (const char* value = std::getenv(variable))
            setenv(saved.c_str(), value, 1);
        else
            unsetenv(saved.c_str());
        unsetenv(variable);
        changed += (changed.empty() ? "" : ":") + std::string(variable);
    }
    setenv(kChangedVariablesVariable, changed.c_str(), 1);
    setenv("LD_LIBRARY_PATH", (folder + "/" + kLibraryFolder).c_str(), 1);
    setenv(kProgramFileVariable, g_programPath.c_str(), 1);
    setenv(kDocumentOffsetVariable, std::to_string(bundle.documentOffset).c_str(), 1);
    if (bundle.dataOffset)
        setenv(kDataOffsetVariable, std::to_string(bundle.dataOffset).c_str(), 1);
    else
        unsetenv(kDataOffsetVariable);
}

void forwardSignal(int signal)
{
    if (g_child > 0)
        kill(g_child, signal);
}

// The start part stays as the program's process, so that whoever watches the program by its
// file name (the builder's Run Program) sees it run until the runtime ends.
int runRuntime(const Entry& entry, char** argv)
{
    const std::string runtime = entry.folder + "/" + kRuntimeName;
    g_child = fork();
    if (g_child < 0)
        failStart("cannot start the runtime: " + std::string(std::strerror(errno)));
    if (g_child == 0) {
        argv[0] = const_cast<char*>(g_programPath.c_str());
        execv(runtime.c_str(), argv);
        std::fprintf(stderr, "%s: cannot start %s: %s\n", g_programPath.c_str(), runtime.c_str(),
                     std::strerror(errno));
        _exit(kExitCannotStart);
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2})
        std::signal(signal, forwardSignal);
    int status = 0;
    while (waitpid(g_child, &status, 0) < 0 && errno == EINTR) {
    }
    if (entry.temporary)
        removeTree(entry.folder);
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kExitCannotStart;
}

std::string ownPath(const char* argv0)
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return argv0 ? argv0 : "program";
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace

int main(int, char** argv)
{
    g_programPath = ownPath(argv[0]);
    const int fd = open(g_programPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info
    {};
    if (fd < 0 || fstat(fd, &info) != 0)
        failStart("cannot read the program file: " + std::string(std::strerror(errno)));
    g_programFd = fd;
    const Bundle bundle = findBundle(fd, static_cast<std::uint64_t>(info.st_size));
    const Entry entry = cachedEntry(fd, bundle);
    g_programFd = -1;
    close(fd);
    prepareRuntimeEnvironment(entry.folder, bundle);
    return runRuntime(entry, argv);
}
