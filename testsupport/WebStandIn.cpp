/*
 * Runs the repository's serve script as a child process over a temporary folder, so tests can
 * fetch pages they wrote themselves. Start picks the port that Host and Url put in their answers,
 * so call it before them. Put writes straight to disk and works before or after Start.
 */
#include "testsupport/WebStandIn.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace mjtest {

std::string CWebStandIn::ServeScript() {
    return std::string(MJ_SOURCE_ROOT) + "/tools/web/serve.sh";
}

std::string CWebStandIn::PagesFolder() {
    return std::string(MJ_SOURCE_ROOT) + "/tools/web/pages";
}

bool CWebStandIn::Start() {
    std::filesystem::create_directories(m_folder.Disk("pages"));
    m_wPort = MJ_FreeLoopbackPort();
    const std::string log = m_folder.Disk("serve.log");
    if (!m_child.Start({ServeScript(), std::to_string(m_wPort), m_folder.Disk("pages")}, log.c_str())) {
        ADD_FAILURE() << "cannot start " << ServeScript();
        return false;
    }
    // The child runs before it accepts connections, so wait for the port; its output went to
    // serve.log, which explains a failure.
    if (!MJ_WaitForListener(m_wPort, 20000, &m_child)) {
        ADD_FAILURE() << "the web stand-in does not listen: " << m_folder.Read("serve.log");
        return false;
    }
    return true;
}

std::string CWebStandIn::Host() const {
    return "127.0.0.1:" + std::to_string(m_wPort);
}

std::string CWebStandIn::Url(const std::string& path) const {
    return "http://" + Host() + path;
}

void CWebStandIn::Put(const std::string& path, const std::string& data) const {
    const std::filesystem::path disk(m_folder.Disk("pages/" + path));
    std::filesystem::create_directories(disk.parent_path());
    m_folder.Write("pages/" + path, data);
}

}  // namespace mjtest
