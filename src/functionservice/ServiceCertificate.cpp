#include "functionservice/ServiceCertificate.h"

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

namespace kivo::service {

namespace {

constexpr long kValidDays = 3650;

template <typename T, void (*Free)(T*)> struct Deleter
{
    void operator()(T* value) const { Free(value); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;

void check(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(std::string("cannot make the certificate: ") + what);
}

void addExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, value);
    const bool added = X509_add_ext(certificate, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    check(added, value);
}

CertPtr makeCertificate(EVP_PKEY* key)
{
    CertPtr certificate(X509_new());
    check(certificate != nullptr, "X509_new");
    X509* cert = certificate.get();
    check(X509_set_version(cert, 2) == 1, "version");

    // A random serial: a browser that saw the certificate of an earlier data folder must not
    // take a new one for the same.
    unsigned char serialBytes[16];
    check(RAND_bytes(serialBytes, sizeof serialBytes) == 1, "serial");
    serialBytes[0] &= 0x7f;
    BIGNUM* serial = BN_bin2bn(serialBytes, sizeof serialBytes, nullptr);
    check(serial != nullptr, "serial");
    const bool serialSet = BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert)) != nullptr;
    BN_free(serial);
    check(serialSet, "serial");

    check(X509_gmtime_adj(X509_getm_notBefore(cert), -60L * 60) != nullptr, "validity");
    check(X509_gmtime_adj(X509_getm_notAfter(cert), kValidDays * 24L * 60 * 60) != nullptr,
          "validity");
    check(X509_set_pubkey(cert, key) == 1, "public key");

    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Kivo Software Builder"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("kivo-service on localhost"),
                               -1, -1, 0);
    check(X509_set_issuer_name(cert, name) == 1, "issuer");

    // Its own trust anchor: the builder names this file as the one certificate to trust, so it
    // is both the authority and the server's certificate.
    addExtension(cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign");
    addExtension(cert, NID_ext_key_usage, "serverAuth");
    addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    addExtension(cert, NID_subject_key_identifier, "hash");

    check(X509_sign(cert, key, EVP_sha256()) > 0, "signature");
    return certificate;
}

FILE* openForWriting(const std::string& path, mode_t mode)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path);
    ::fchmod(fd, mode);
    FILE* file = ::fdopen(fd, "w");
    if (!file) {
        ::close(fd);
        throw std::runtime_error("cannot write " + path);
    }
    return file;
}

} // namespace

bool ensureCertificate(const std::string& certificatePath, const std::string& keyPath)
{
    if (std::filesystem::exists(certificatePath) && std::filesystem::exists(keyPath))
        return false;

    KeyPtr key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    const CertPtr certificate = makeCertificate(key.get());

    // The key first and readable by the owner only; the certificate after it, so that a
    // certificate on disk always has its key beside it.
    FILE* keyFile = openForWriting(keyPath, 0600);
    const bool keyWritten =
        PEM_write_PrivateKey(keyFile, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    check(std::fclose(keyFile) == 0 && keyWritten, "writing the key");

    // Like everything in the data folder, the owner's alone (the builder runs as that user).
    FILE* certFile = openForWriting(certificatePath, 0600);
    const bool certWritten = PEM_write_X509(certFile, certificate.get()) == 1;
    check(std::fclose(certFile) == 0 && certWritten, "writing the certificate");
    return true;
}

} // namespace kivo::service
