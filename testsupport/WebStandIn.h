// Test support: the web stand-in (tools/web/serve.sh, python3's http.server)
// serving a folder of the test's own on a free loopback port.
#pragma once

#include <string>

#include "testsupport/ChildProcess.h"
#include "testsupport/TempFolder.h"

namespace mjtest {

class CWebStandIn {
public:
    CWebStandIn() = default;
    ~CWebStandIn() { Stop(); }
    CWebStandIn(const CWebStandIn&) = delete;
    CWebStandIn& operator=(const CWebStandIn&) = delete;

    // Starts the server over the folder's "pages" sub-folder; fails the running
    // test and answers false when python3 is missing or nothing listens.
    bool Start();
    void Stop() { m_child.Stop(); }

    WORD Port() const { return m_wPort; }
    // "127.0.0.1:<port>"
    std::string Host() const;
    // "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path) const;
    // Writes a page below the served folder ('/'-separated path, no leading '/').
    void Put(const std::string& path, const std::string& data) const;
    const CTempFolder& Folder() const { return m_folder; }

    // The repository's own serve script and pages.
    static std::string ServeScript();
    static std::string PagesFolder();

private:
    CTempFolder m_folder;
    CChildProcess m_child;
    WORD m_wPort = 0;
};

}  // namespace mjtest
