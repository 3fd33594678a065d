// Packs the runtime stub, the shared libraries it and its plugins need (except the host's, see
// HostLibraries.h) and the Qt plugins into the compressed bundle of portable programs. It runs
// once per build of the builder, so that building a program only has to concatenate.
//
// kivo-bundle-pack OUTPUT RUNTIME PLUGIN_ROOT [PLUGIN...]   (PLUGIN relative to PLUGIN_ROOT)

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

int pack(int argc, char** argv)
{
    const fs::path output = argv[1];
    const fs::path runtime = argv[2];
    const fs::path pluginRoot = argv[3];
    std::vector<Member> members;
    std::vector<fs::path> elfFiles{runtime};
    members.push_back({kRuntimeName, readFile(runtime), 0755});
    for (int i = 4; i < argc; ++i) {
        const fs::path plugin = pluginRoot / argv[i];
        elfFiles.push_back(plugin);
        members.push_back({std::string(kPluginFolder) + "/" + argv[i], readFile(plugin), 0644});
    }
    std::map<std::string, fs::path> libraries;
    std::set<std::string> hostLibraries;
    for (const fs::path& file : elfFiles) {
        for (const auto& [name, path] : resolvedLibraries(file)) {
            if (isHostLibrary(name))
                hostLibraries.insert(name);
            else
                libraries.emplace(name, path);
        }
    }
    for (const auto& [name, path] : libraries)
        members.push_back({std::string(kLibraryFolder) + "/" + name, readFile(path), 0644});
    // The runtime finds its plugins here even when it is started without the start part's help.
    members.push_back({"qt.conf", "[Paths]\nPrefix=.\nPlugins=plugins\nLibraries=lib\n", 0644});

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
    std::cout << "Bundle: " << libraries.size() << " libraries, " << (argc - 4) << " plugins, "
              << raw.size() / (1024 * 1024) << " MB packed into "
              << compressed.size() / (1024 * 1024) << " MB; needs GLIBC " << header.glibc
              << "; from the host:";
    for (const std::string& name : hostLibraries)
        std::cout << ' ' << name;
    std::cout << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: kivo-bundle-pack OUTPUT RUNTIME PLUGIN_ROOT [PLUGIN...]\n";
        return 2;
    }
    try {
        return pack(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "kivo-bundle-pack: " << error.what() << '\n';
        return 1;
    }
}
