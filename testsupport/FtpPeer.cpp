/*
 * Runs a Python FTP server as a child process for the upload tests. Start makes the key,
 * certificate and root folder once per object, then launches the script on a free loopback port
 * and waits for it to listen.
 */
#include "testsupport/FtpPeer.h"

#include <filesystem>
#include <vector>

#include "platform/base/Process.h"

namespace mjtest {

namespace {

constexpr const char* kPython = "/usr/bin/python3";

}  // namespace

BOOL CFtpPeer::IsAvailable(std::string* pWhy) {
    std::vector<PlatProgramRun> runs(1);
    // Importing both modules in a short-lived interpreter is the whole test.
    runs[0].argv = {kPython, "-c", "import pyftpdlib, OpenSSL"};
    if (!PlatRunPrograms(&runs, 1)) {
        if (pWhy != nullptr) *pWhy = "python3-pyftpdlib or python3-openssl is missing";
        return FALSE;
    }
    if (!MJ_FindProgram("openssl")) {
        if (pWhy != nullptr) *pWhy = "openssl is missing";
        return FALSE;
    }
    return TRUE;
}

WORD CFtpPeer::Start(const char* pszMode, const char* pszUser, const char* pszPassword) {
    // The flag is set last, so after a failed openssl run the next Start tries again.
    if (!m_bCert) {
        std::vector<PlatProgramRun> runs(1);
        // -nodes leaves the key unencrypted, so no passphrase is asked for.
        runs[0].argv = {"openssl",  "req",           "-x509",   "-newkey",
                        "rsa:2048", "-nodes",        "-keyout", m_tmp.Disk("key.pem"),
                        "-out",     CertFile(),      "-days",   "1",
                        "-subj",    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"};
        if (!PlatRunPrograms(&runs, 1)) return 0;
        std::filesystem::create_directories(m_tmp.Disk("root"));
        m_bCert = true;
    }
    // A repeated Start replaces the running server but keeps the certificate and earlier uploads.
    m_server.Stop();
    const WORD wPort = MJ_FreeLoopbackPort();
    const std::string script = std::string(MJ_SOURCE_ROOT) + "/testsupport/ftp_server.py";
    if (!m_server.Start({kPython, script, m_tmp.Disk("root"), std::to_string(wPort), pszMode, pszUser,
                         pszPassword, CertFile(), m_tmp.Disk("key.pem")},
                        m_tmp.Disk("server.log").c_str()))
        return 0;
    return MJ_WaitForListener(wPort, 10000, &m_server) ? wPort : 0;
}

}  // namespace mjtest
