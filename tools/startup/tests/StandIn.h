// The stand-in game server for the start-up tests.
#pragma once

#include <string>

#include "testsupport/ServerThread.h"
#include "testsupport/TempFolder.h"

namespace startuptest {

// The stand-in server on its own thread, with the probe's link settings and
// the given [SERVER] lines (and [FAULTS] after them).
class CStandIn {
public:
    explicit CStandIn(const std::string& serverLines) : m_server(WriteSettings(m_dir, serverLines)) {}
    WORD Port() const { return m_server.Port(); }
    WORD PushPort() const { return m_server.PushPort(); }

private:
    static std::string WriteSettings(const mjtest::CTempFolder& dir, const std::string& serverLines) {
        const std::string ini = dir.Disk("server.ini");
        mjtest::WriteWholeFile(ini, mjtest::ReadWholeFile(STARTUP_LINK_INI) +
                                        "\n[SERVER]\nPort=0\nTables=8\nRoomId=200\nBots=3\nBotDelayMs=0\n" +
                                        serverLines);
        return ini;
    }

    mjtest::CTempFolder m_dir;
    mjtest::CServerThread m_server;
};

}  // namespace startuptest
