#pragma once

#include <QString>

namespace kivo {

// The account the feedback mail is sent through and the mailbox it goes to.
struct MailSettings
{
    QString host;
    int port = 587;
    QString supportMailbox;
    QString user;
    QString password;
};

// Where the services outside the builder live. Each address is a UserStore value so that an
// installation can point at its own servers; the defaults are a development service on this
// machine, so that nothing leaves it unless someone configured it to.
class ServiceAddresses
{
public:
    static constexpr const char* kReportBaseKey = "Service/ReportBase";
    static constexpr const char* kWebBaseKey = "Service/WebBase";
    static constexpr const char* kMailHostKey = "Mail/Host";
    static constexpr const char* kMailPortKey = "Mail/Port";
    static constexpr const char* kSupportMailboxKey = "Mail/SupportMailbox";
    static constexpr const char* kMailUserKey = "Mail/User";
    static constexpr const char* kMailPasswordKey = "Mail/Password";
    // The custom functions service: its four form posts go to the post base over HTTPS, its two
    // queries to the query base, and finished packages come from the package folder.
    static constexpr const char* kFunctionsPostBaseKey = "Service/FunctionsPostBase";
    static constexpr const char* kFunctionsQueryBaseKey = "Service/FunctionsQueryBase";
    static constexpr const char* kFunctionsPackageBaseKey = "Service/FunctionsPackageBase";
    // The certificate the HTTPS posts trust (a local service makes its own).
    static constexpr const char* kFunctionsCertificateKey = "Service/FunctionsCertificate";

    static constexpr const char* kDefaultReportBase = "http://127.0.0.1:8086/";
    static constexpr const char* kDefaultWebBase = "http://127.0.0.1:8086/";
    static constexpr const char* kDefaultMailHost = "127.0.0.1";
    static constexpr int kDefaultMailPort = 587;
    static constexpr const char* kDefaultSupportMailbox = "support@localhost";
    static constexpr const char* kDefaultFunctionsPostBase = "https://127.0.0.1:8443/";
    static constexpr const char* kDefaultFunctionsQueryBase = "http://127.0.0.1:8080/";
    static constexpr const char* kDefaultFunctionsPackageBase = "http://127.0.0.1:8080/cffiles/";
    // Below the generic data folder (~/.local/share), where `make service` keeps its data.
    static constexpr const char* kDefaultFunctionsCertificateFile = "kivo/service/cert.pem";

    // Base of the report endpoint (R), ending with '/'.
    static QString reportBase();
    // Base of the web pages (W), ending with '/'.
    static QString webBase();
    static MailSettings mail();
    // Custom functions service bases (B for posts, B for queries, F), each ending with '/'.
    static QString functionsPostBase();
    static QString functionsQueryBase();
    static QString functionsPackageBase();
    // The certificate file to trust for the posts; the stored path or the default one.
    static QString functionsCertificate();
};

} // namespace kivo
