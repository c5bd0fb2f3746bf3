// The stand-in game server on its own thread, read from a settings file;
// stopped and joined when this ends. Failures to load, open or start are
// test failures.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "tools/server/GameServer.h"

namespace mjtest {

class CServerThread {
public:
    explicit CServerThread(const std::string& iniPath) {
        std::string error;
        EXPECT_TRUE(m_settings.Load(iniPath.c_str(), &error)) << error;
        m_server = std::make_unique<CGameServer>(m_settings);
        EXPECT_TRUE(m_server->Open());
        m_thread = std::thread([this] { m_server->Run(); });
        EXPECT_TRUE(m_server->WaitRunning(5000));
    }
    ~CServerThread() {
        m_server->Stop();
        m_thread.join();
    }
    CServerThread(const CServerThread&) = delete;
    CServerThread& operator=(const CServerThread&) = delete;

    WORD Port() const { return m_server->GetPort(); }
    WORD PushPort() const { return m_server->GetPushPort(); }

private:
    CServerSettings m_settings;
    std::unique_ptr<CGameServer> m_server;
    std::thread m_thread;
};

}  // namespace mjtest
