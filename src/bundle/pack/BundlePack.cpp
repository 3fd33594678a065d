// Packs a part of the bundle of portable programs: programs, plugins and the shared libraries
// they need (except the host's, see HostLibraries.h), and data files, compressed. It runs once
// per build of the builder, so that building a program only has to concatenate parts.
//
// kivo-bundle-pack OUTPUT [--base PART] ENTRY...
//   --base LIST          leave out the libraries of LIST, which packing an earlier part wrote
//                        (OUTPUT.libraries is written for this)
//   --elf DEST SOURCE    a program or plugin, with the libraries it needs in lib/
//   --helper DEST SOURCE a program the runtime's libraries start as a process of its own (with
//                        the user's environment): it finds the bundle's libraries by its RPATH
//   --data DEST SOURCE   a file, or a folder with everything in it, as it stands

#include "bundle/BundleFormat.h"
#include "bundle/HostLibraries.h"

#include <zstd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace kivo::bundle;

namespace {

// Level 12 packs within a few per cent of the strongest levels at a fraction of their time;
// unpacking is equally fast at every level.
constexpr int kCompressionLevel = 12;
constexpr int kWindowLog = 27; // the largest window ZSTD_decompress accepts without being told

struct Member
{
    std::string path; // inside the bundle
    std::string bytes;
    std::uint32_t mode = 0644;
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The shared libraries the loader resolves for a file: soname -> path.
std::map<std::string, fs::path> resolvedLibraries(const fs::path& file)
{
    FILE* pipe = popen(("ldd '" + file.string() + "' 2>&1").c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run ldd");
    std::map<std::string, fs::path> libraries;
    static const std::regex line(R"(^\s*(\S+) => (/\S+) \(0x)");
    static const std::regex missing(R"(^\s*(\S+) => not found)");
    char buffer[4096];
    std::string problems;
    while (std::fgets(buffer, sizeof(buffer), pipe)) {
        std::smatch match;
        const std::string text = buffer;
        if (std::regex_search(text, match, line))
            libraries[match[1]] = match[2].str();
        else if (std::regex_search(text, match, missing))
            problems += " " + match[1].str();
    }
    pclose(pipe);
    if (!problems.empty())
        throw std::runtime_error(file.string() +
                                 " needs libraries that are not installed:" + problems);
    return libraries;
}

// The newest GLIBC_2.x symbol version named in the bytes; the C library is the host's, so
// every such name here is a requirement.
std::pair<int, int> newestGlibc(const std::string& bytes, std::pair<int, int> newest)
{
    for (std::size_t at = bytes.find("GLIBC_2."); at != std::string::npos;
         at = bytes.find("GLIBC_2.", at + 1)) {
        int minor = 0;
        int patch = 0;
        std::size_t i = at + 8;
        if (i >= bytes.size() || !std::isdigit(static_cast<unsigned char>(bytes[i])))
            continue;
        while (i < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[i])))
            minor = minor * 10 + (bytes[i++] - '0');
        if (i + 1 < bytes.size() && bytes[i] == '.' &&
            std::isdigit(static_cast<unsigned char>(bytes[i + 1]))) {
            ++i;
            while (i < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[i])))
                patch = patch * 10 + (bytes[i++] - '0');
        }
        newest = std::max(newest, std::make_pair(minor, patch));
    }
    return newest;
}

void putU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>(value >> (8 * i));
}

std::string archive(const std::vector<Member>& members)
{
    std::string out;
    for (const Member& member : members) {
        out += static_cast<char>(member.path.size() & 0xff);
        out += static_cast<char>(member.path.size() >> 8);
        out += member.path;
        putU32(out, member.mode);
        std::uint8_t size[8];
        putU64(size, member.bytes.size());
        out.append(reinterpret_cast<const char*>(size), 8);
        out += member.bytes;
    }
    return out;
}

std::string compress(const std::string& raw)
{
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kCompressionLevel);
    ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, kWindowLog);
    ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
    ZSTD_CCtx_setParameter(context, ZSTD_c_nbWorkers, 2);
    std::string out(ZSTD_compressBound(raw.size()), '\0');
    const std::size_t size =
        ZSTD_compress2(context, out.data(), out.size(), raw.data(), raw.size());
    ZSTD_freeCCtx(context);
    if (ZSTD_isError(size))
        throw std::runtime_error(std::string("compression failed: ") + ZSTD_getErrorName(size));
    out.resize(size);
    return out;
}

bool isExecutable(const fs::path& path)
{
    return (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

// The library names an earlier part carries, from the list packing it wrote.
std::set<std::string> librariesOfPart(const fs::path& list)
{
    std::ifstream in(list);
    if (!in)
        throw std::runtime_error("cannot read " + list.string());
    std::set<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            names.insert(line);
    }
    return names;
}

// Written only when it changes, so that the parts packed against it are packed again only
// when the libraries they may leave out change.
void writeLibraryList(const fs::path& list, const std::map<std::string, fs::path>& libraries,
                      const std::set<std::string>& inBase)
{
    std::string text;
    std::set<std::string> names = inBase;
    for (const auto& entry : libraries)
        names.insert(entry.first);
    for (const std::string& name : names)
        text += name + "\n";
    if (fs::exists(list) && readFile(list) == text)
        return;
    std::ofstream out(list, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush())
        throw std::runtime_error("cannot write " + list.string());
}

// A copy of a helper program whose RPATH (which, unlike RUNPATH, also serves the libraries its
// own libraries load) names the bundle's library folder relative to the helper.
std::string withBundleRpath(const fs::path& source, const std::string& dest)
{
    std::string up;
    for (std::size_t slash = dest.find('/'); slash != std::string::npos;
         slash = dest.find('/', slash + 1))
        up += "../";
    const fs::path copy =
        fs::temp_directory_path() /
        ("kivo-bundle-helper-" + std::to_string(getpid()) + "-" + source.filename().string());
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
    const std::string command = "patchelf --force-rpath --set-rpath '$ORIGIN/" + up +
                                kLibraryFolder + "' '" + copy.string() + "'";
    const int status = std::system(command.c_str());
    std::string bytes = status == 0 ? readFile(copy) : std::string();
    fs::remove(copy);
    if (status != 0)
        throw std::runtime_error("patchelf could not change " + source.string() +
                                 " (make deps installs patchelf)");
    return bytes;
}

void addData(std::vector<Member>& members, const std::string& dest, const fs::path& source)
{
    if (!fs::is_directory(source)) {
        members.push_back({dest, readFile(source), isExecutable(source) ? 0755u : 0644u});
        return;
    }
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(source)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        members.push_back({dest + "/" + fs::relative(file, source).string(), readFile(file),
                           isExecutable(file) ? 0755u : 0644u});
}

int pack(int argc, char** argv)
{
    const fs::path output = argv[1];
    std::vector<Member> members;
    std::vector<fs::path> elfFiles;
    std::set<std::string> inBase;
    int programs = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--base" && i + 1 < argc) {
            inBase = librariesOfPart(argv[++i]);
            continue;
        }
        if (i + 2 >= argc)
            throw std::runtime_error("incomplete entry at " + option);
        const std::string dest = argv[i + 1];
        const fs::path source = argv[i + 2];
        i += 2;
        if (option == "--elf") {
            elfFiles.push_back(source);
            members.push_back({dest, readFile(source), isExecutable(source) ? 0755u : 0644u});
            ++programs;
        } else if (option == "--helper") {
            elfFiles.push_back(source);
            members.push_back({dest, withBundleRpath(source, dest), 0755u});
            ++programs;
        } else if (option == "--data") {
            addData(members, dest, source);
        } else {
            throw std::runtime_error("unknown option " + option);
        }
    }
    std::map<std::string, fs::path> libraries;
    std::set<std::string> hostLibraries;
    for (const fs::path& file : elfFiles) {
        for (const auto& [name, path] : resolvedLibraries(file)) {
            if (isHostLibrary(name))
                hostLibraries.insert(name);
            else if (!inBase.count(name))
                libraries.emplace(name, path);
        }
    }
    for (const auto& [name, path] : libraries)
        members.push_back({std::string(kLibraryFolder) + "/" + name, readFile(path), 0644});

    std::pair<int, int> glibc{0, 0};
    for (const Member& member : members)
        glibc = newestGlibc(member.bytes, glibc);

    const std::string raw = archive(members);
    const std::string compressed = compress(raw);
    Header header;
    header.compressedSize = compressed.size();
    header.rawSize = raw.size();
    Sha256 hash;
    hash.add(compressed.data(), compressed.size());
    const Sha256::Digest digest = hash.finish();
    std::copy(digest.begin(), digest.end(), header.hash);
    std::snprintf(header.glibc, sizeof(header.glibc), "2.%d%s", glibc.first,
                  glibc.second ? ("." + std::to_string(glibc.second)).c_str() : "");
    std::uint8_t headerBytes[kHeaderSize];
    writeHeader(header, headerBytes);

    const fs::path partial = output.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(headerBytes), kHeaderSize);
        out.write(compressed.data(), static_cast<std::streamsize>(compressed.size()));
        if (!out.flush())
            throw std::runtime_error("cannot write " + partial.string());
    }
    fs::rename(partial, output);
    writeLibraryList(output.string() + ".libraries", libraries, inBase);
    std::cout << output.filename().string() << ": " << programs << " programs and plugins, "
              << libraries.size() << " libraries, " << raw.size() / (1024 * 1024)
              << " MB packed into " << compressed.size() / (1024 * 1024) << " MB; needs GLIBC "
              << header.glibc << "; from the host:";
    for (const std::string& name : hostLibraries)
        std::cout << ' ' << name;
    std::cout << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::cerr << "usage: kivo-bundle-pack OUTPUT [--base PART] "
                     "(--elf|--helper|--data DEST SOURCE)...\n";
        return 2;
    }
    try {
        return pack(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "kivo-bundle-pack: " << error.what() << '\n';
        return 1;
    }
}
