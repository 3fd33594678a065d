#pragma once

#include <string>

namespace kivo::service {

// Makes certificatePath and keyPath when either is missing: a self-signed certificate for
// 127.0.0.1 and localhost that the builder trusts as it is (it is its own trust anchor), and its
// private key (readable by the owner only). Returns true when it made them, false when both were
// there already; throws std::runtime_error when they cannot be made.
bool ensureCertificate(const std::string& certificatePath, const std::string& keyPath);

} // namespace kivo::service
