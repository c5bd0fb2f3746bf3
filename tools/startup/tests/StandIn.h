// The stand-in game server for the start-up tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "testsupport/TempFolder.h"
#include "tools/server/GameServer.h"

namespace startuptest {

// The stand-in server on its own thread, with the probe's link settings and
// the given [SERVER] lines (and [FAULTS] after them).
class CStandIn {
public:
    explicit CStandIn(const std::string& serverLines) {
        const std::string ini = m_dir.Disk("server.ini");
        mjtest::WriteWholeFile(ini, mjtest::ReadWholeFile(STARTUP_LINK_INI) +
                                        "\n[SERVER]\nPort=0\nTables=8\nRoomId=200\nBots=3\nBotDelayMs=0\n" +
                                        serverLines);
        std::string error;
        EXPECT_TRUE(m_settings.Load(ini.c_str(), &error)) << error;
        m_server = std::make_unique<CGameServer>(m_settings);
        EXPECT_TRUE(m_server->Open());
        m_thread = std::thread([this] { m_server->Run(); });
        EXPECT_TRUE(m_server->WaitRunning(5000));
    }
    ~CStandIn() {
        m_server->Stop();
        m_thread.join();
    }
    WORD Port() const { return m_server->GetPort(); }
    WORD PushPort() const { return m_server->GetPushPort(); }

private:
    mjtest::CTempFolder m_dir;
    CServerSettings m_settings;
    std::unique_ptr<CGameServer> m_server;
    std::thread m_thread;
};

}  // namespace startuptest
