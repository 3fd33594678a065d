#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kivo::service {

// Narrows the data folder to its owner (0700) and every file in it to 0600: they hold every
// account's orders, projects and the TLS key. Returns one line for each that was wider, saying
// what it was and that it is narrowed now (or that it could not be).
std::vector<std::string> keepPrivate(const std::filesystem::path& dataDir);

} // namespace kivo::service
