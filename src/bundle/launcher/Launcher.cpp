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

[[noreturn]] void failStart(const std::string& reason)
{
    const std::string line = g_programPath + ": " + reason;
    std::fprintf(stderr, "%s\n", line.c_str());
    // With a display, the user who double-clicked the program sees it too; these viewers are
    // the usual ones of a desktop, and none is needed for the message on stderr.
    const char* noDialog = std::getenv("KIVO_RUNTIME_NO_DIALOG");
    const bool dialogs = !noDialog || std::strcmp(noDialog, "1") != 0;
    if (dialogs && (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"))) {
        const pid_t viewer = fork();
        if (viewer == 0) {
            const std::string text = "This program cannot start.\n\n" + line;
            execlp("zenity", "zenity", "--error", "--no-markup", ("--text=" + text).c_str(),
                   static_cast<char*>(nullptr));
            execlp("kdialog", "kdialog", "--error", text.c_str(), static_cast<char*>(nullptr));
            execlp("xmessage", "xmessage", "-center", text.c_str(), static_cast<char*>(nullptr));
            _exit(1);
        }
        if (viewer > 0)
            waitpid(viewer, nullptr, 0);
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

struct Bundle
{
    Header header;
    std::uint64_t headerOffset = 0;
    std::uint64_t documentOffset = 0;
    std::uint64_t dataOffset = 0; // the carried files, 0 when the program has none
};

Bundle findBundle(int fd, std::uint64_t fileSize)
{
    std::uint8_t ehdr[64];
    Bundle bundle;
    if (!readAt(fd, ehdr, sizeof(ehdr), 0))
        failStart(damagedMessage());
    bundle.headerOffset = elfImageEnd(ehdr, sizeof(ehdr));
    std::uint8_t header[kHeaderSize];
    if (bundle.headerOffset == 0 || bundle.headerOffset + kHeaderSize > fileSize ||
        !readAt(fd, header, kHeaderSize, static_cast<off_t>(bundle.headerOffset)) ||
        !readHeader(header, bundle.header))
        failStart(damagedMessage());
    bundle.documentOffset = bundle.headerOffset + kHeaderSize + bundle.header.compressedSize;
    if (bundle.header.compressedSize == 0 || bundle.documentOffset >= fileSize)
        failStart(damagedMessage());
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

// The archive's bytes, checked against the hash before anything is unpacked.
std::vector<std::uint8_t> checkedArchive(int fd, const Bundle& bundle)
{
    const std::uint64_t size = bundle.header.compressedSize;
    std::vector<std::uint8_t> compressed(size);
    Sha256 hash;
    for (std::uint64_t done = 0; done < size; done += kReadChunk) {
        const std::size_t take =
            static_cast<std::size_t>(std::min<std::uint64_t>(kReadChunk, size - done));
        if (!readAt(fd, compressed.data() + done, take,
                    static_cast<off_t>(bundle.headerOffset + kHeaderSize + done)))
            failStart(damagedMessage());
        hash.add(compressed.data() + done, take);
    }
    if (std::memcmp(hash.finish().data(), bundle.header.hash, kHashSize) != 0)
        failStart(damagedMessage());
    std::vector<std::uint8_t> raw(bundle.header.rawSize);
    const std::size_t got = ZSTD_decompress(raw.data(), raw.size(), compressed.data(), size);
    if (ZSTD_isError(got) || got != raw.size())
        failStart(damagedMessage());
    return raw;
}

// Writes the archive's files into the folder, the manifest last. False when the disk is full or
// the folder cannot be written; the caller removes the folder then.
bool unpackInto(const std::string& folder, const std::vector<std::uint8_t>& raw,
                const std::string& name)
{
    std::string manifest = name + "\n";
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
        if (raw.size() - at < size || path.find("..") != std::string::npos || path[0] == '/')
            return false;
        const std::string target = folder + "/" + path;
        const std::size_t slash = target.rfind('/');
        if (!makeFolders(target.substr(0, slash), 0700))
            return false;
        const int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0700);
        if (fd < 0)
            return false;
        const bool written = writeAll(fd, raw.data() + at, size);
        if (close(fd) != 0 || !written)
            return false;
        at += size;
        manifest += std::to_string(size) + " " + path + "\n";
    }
    const std::string manifestPath = folder + "/" + kManifestName;
    const int fd = open(manifestPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written =
        writeAll(fd, reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size());
    // No fsync: it would force every unpacked file to the disk on each first start. An entry
    // that a crash left with files cut short or empty fails the size check of its manifest at
    // the next start and is written again.
    return close(fd) == 0 && written;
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
    const std::string name = bundle.header.cacheName();
    const std::string root = cacheRoot();
    if (!root.empty()) {
        const std::string entry = root + "/" + name;
        if (entryIsComplete(entry, name))
            return {entry, false};
    }
    const std::vector<std::uint8_t> raw = checkedArchive(fd, bundle);
    if (!root.empty() && makeFolders(root, 0700)) {
        chmod(root.c_str(), 0700);
        std::string scratch = root + "/." + name + ".XXXXXX";
        if (mkdtemp(scratch.data())) {
            const std::string entry = root + "/" + name;
            if (unpackInto(scratch, raw, name)) {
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
    if (!unpackInto(scratch, raw, name)) {
        removeTree(scratch);
        failStart("cannot unpack into " + scratch + ": the disk may be full");
    }
    return {scratch, true};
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
    const Bundle bundle = findBundle(fd, static_cast<std::uint64_t>(info.st_size));
    const Entry entry = cachedEntry(fd, bundle);
    close(fd);
    prepareRuntimeEnvironment(entry.folder, bundle);
    return runRuntime(entry, argv);
}
