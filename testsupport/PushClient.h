// A line client of the stand-in server's push port: one line sent, one
// answer line read ("ok" or "error: ..."), for the tests that make the
// server push notifications or table states to a connected client.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/net/Socket.h"

namespace mjtest {

class CPushClient {
public:
    explicit CPushClient(WORD wPort) {
        m_s = MJ_CreateTcpSocket();
        DWORD dwAddr = 0;
        MJ_ResolveAddress("127.0.0.1", &dwAddr);
        MJ_Connect(m_s, dwAddr, wPort);
        EXPECT_NE(MJ_WaitSocket(m_s, FD_WRITE, 5000) & FD_WRITE, 0u);
    }
    ~CPushClient() { MJ_CloseSocket(m_s); }
    CPushClient(const CPushClient&) = delete;
    CPushClient& operator=(const CPushClient&) = delete;

    void Send(const std::string& lines) {
        size_t sent = 0;
        while (sent < lines.size()) {
            const int n = MJ_Send(m_s, lines.data() + sent, static_cast<int>(lines.size() - sent));
            if (n > 0)
                sent += static_cast<size_t>(n);
            else if (MJ_WaitSocket(m_s, FD_WRITE, 5000) == 0)
                return;
        }
    }
    // The next answer line, "" when none comes within 5 s.
    std::string Answer() {
        for (;;) {
            const size_t nl = m_buffer.find('\n');
            if (nl != std::string::npos) {
                const std::string line = m_buffer.substr(0, nl);
                m_buffer.erase(0, nl + 1);
                return line;
            }
            if (!(MJ_WaitSocket(m_s, FD_READ, 5000) & FD_READ)) return "";
            char buf[4096];
            const int n = MJ_Recv(m_s, buf, sizeof(buf));
            if (n <= 0) return "";
            m_buffer.append(buf, static_cast<size_t>(n));
        }
    }
    std::string Line(const std::string& line) {
        Send(line + "\n");
        return Answer();
    }

private:
    SOCKET m_s = INVALID_SOCKET;
    std::string m_buffer;
};

// One line on a connection of its own; its answer.
inline std::string PushLine(WORD wPort, const std::string& line) {
    return CPushClient(wPort).Line(line);
}

}  // namespace mjtest
