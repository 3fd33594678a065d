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

    static constexpr const char* kDefaultReportBase = "http://127.0.0.1:8086/";
    static constexpr const char* kDefaultWebBase = "http://127.0.0.1:8086/";
    static constexpr const char* kDefaultMailHost = "127.0.0.1";
    static constexpr int kDefaultMailPort = 587;
    static constexpr const char* kDefaultSupportMailbox = "support@localhost";

    // Base of the report endpoint (R), ending with '/'.
    static QString reportBase();
    // Base of the web pages (W), ending with '/'.
    static QString webBase();
    static MailSettings mail();
};

} // namespace kivo
