// Test support: Debian's pyftpdlib as the FTP peer of the upload tests, one
// user with a root folder on 127.0.0.1, TLS required on control and data (with
// a certificate made for the run) or plain FTP only.
#pragma once

#include <string>

#include "platform/base/WinTypes.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

namespace mjtest {

class CFtpPeer {
public:
    CFtpPeer() = default;
    ~CFtpPeer() { Stop(); }
    CFtpPeer(const CFtpPeer&) = delete;
    CFtpPeer& operator=(const CFtpPeer&) = delete;

    // FALSE, with the reason, when python3 with pyftpdlib or openssl is missing.
    static BOOL IsAvailable(std::string* pWhy);
    // Starts the peer ("tls" or "plain"); its port, 0 when it did not come up.
    WORD Start(const char* pszMode, const char* pszUser, const char* pszPassword);
    void Stop() { m_server.Stop(); }
    // The certificate to trust (made by the first Start).
    std::string CertFile() const { return m_tmp.Disk("cert.pem"); }
    // A file below the root, as uploaded ("" when missing); rel in UTF-8.
    std::string Read(const std::string& rel) const { return m_tmp.Read("root/" + rel); }
    bool Exists(const std::string& rel) const { return m_tmp.Exists("root/" + rel); }
    // What the peer logged (logins, never passwords).
    std::string Log() const { return m_tmp.Read("server.log"); }

private:
    CTempFolder m_tmp;
    CChildProcess m_server;
    bool m_bCert = false;
};

}  // namespace mjtest
