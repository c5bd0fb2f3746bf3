// Real proxy programs for the net tests: dante (SOCKS4, SOCKS4A, SOCKS5) and
// tinyproxy (HTTP CONNECT), each started on loopback with its own files in a
// temporary folder, with test logins.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

namespace nettest {

// Test values, not settings of any real proxy.
extern const char kUser[];
extern const char kPassword[];
// crypt(3) SHA-512 hash of kPassword, for the proxy's private user database.
extern const char kPasswordHash[];

class CProxyDaemon {
public:
    CProxyDaemon();
    ~CProxyDaemon();
    CProxyDaemon(const CProxyDaemon&) = delete;
    CProxyDaemon& operator=(const CProxyDaemon&) = delete;
    WORD Port() const { return m_wPort; }
    const std::filesystem::path& Dir() const { return m_dir; }
    void Write(const char* name, const std::string& text);
    ::testing::AssertionResult Start(const std::vector<std::string>& argv);

private:
    mjtest::CTempFolder m_folder;
    std::filesystem::path m_dir;
    WORD m_wPort = 0;
    CChildProcess m_child;
};

std::string DanteConfig(const CProxyDaemon& d, bool bLogin);
std::string TinyproxyConfig(const CProxyDaemon& d, bool bLogin);

// Starts dante, with a login only as the superuser: it checks logins against
// the system's user database, so it then runs in a mount namespace of its own
// over a copy that holds the test user. An empty *pSkip with a failure is an
// error; a set one names what is missing here.
::testing::AssertionResult StartDante(CProxyDaemon& d, bool bLogin, std::string* pSkip);
::testing::AssertionResult StartTinyproxy(CProxyDaemon& d, bool bLogin, std::string* pSkip);

}  // namespace nettest
