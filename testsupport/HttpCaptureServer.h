// Test support: a one-thread loopback HTTP peer on a port the OS picks. It
// takes requests one at a time, keeps each one's raw bytes (headers and the
// body its Content-Length announces) and answers with the test's own bytes,
// or misbehaves as asked.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/WinTypes.h"

namespace mjtest {

// A loopback port that nothing listens on: bound, then closed.
inline WORD ClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

class CHttpCaptureServer {
public:
    enum class EMode {
        Answer,       // the answer bytes after the whole request
        CloseAtOnce,  // closes once the request's headers are in, answering nothing
        Silent,       // reads the request and says nothing until stopped
        Reset,        // resets the connection once the request's headers are in
    };

    explicit CHttpCaptureServer(std::string answer, EMode eMode = EMode::Answer)
        : m_answer(std::move(answer)), m_eMode(eMode) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_fd, 8);
        socklen_t n = sizeof a;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &n);
        m_wPort = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~CHttpCaptureServer() {
        m_bStop = true;
        m_thread.join();
        close(m_fd);
    }
    CHttpCaptureServer(const CHttpCaptureServer&) = delete;
    CHttpCaptureServer& operator=(const CHttpCaptureServer&) = delete;

    // An HTTP/1.1 answer with the status and body, closing the connection.
    static std::string Answer(int nStatus, const std::string& body) {
        return "HTTP/1.1 " + std::to_string(nStatus) +
               " X\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
               body;
    }

    WORD Port() const { return m_wPort; }
    // The requests taken so far, each as received.
    std::vector<std::string> Requests() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    // The body of a stored request (after the blank line).
    static std::string Body(const std::string& request) {
        const size_t at = request.find("\r\n\r\n");
        return at == std::string::npos ? std::string() : request.substr(at + 4);
    }
    // The header block of a stored request (request line and header lines).
    static std::string Head(const std::string& request) {
        const size_t at = request.find("\r\n\r\n");
        return request.substr(0, at == std::string::npos ? request.size() : at + 4);
    }

private:
    bool WaitReadable(int fd) {
        while (!m_bStop) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) return true;
        }
        return false;
    }

    void Run() {
        while (WaitReadable(m_fd)) {
            const int c = accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            Serve(c);
            close(c);
        }
    }

    void Serve(int c) {
        std::string request;
        size_t nWant = std::string::npos;
        bool bHeadersIn = false;
        while (request.size() < nWant && WaitReadable(c)) {
            char buf[16384];
            const ssize_t n = read(c, buf, sizeof buf);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
            const size_t end = request.find("\r\n\r\n");
            if (!bHeadersIn && end != std::string::npos) {
                bHeadersIn = true;
                nWant = end + 4 + ContentLength(request.substr(0, end));
                if (m_eMode == EMode::CloseAtOnce || m_eMode == EMode::Reset) break;
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(request);
        }
        if (m_eMode == EMode::Reset) {
            linger l{1, 0};  // the close sends a reset, not a FIN
            setsockopt(c, SOL_SOCKET, SO_LINGER, &l, sizeof l);
            return;
        }
        if (m_eMode == EMode::Silent) {
            WaitReadable(-1);  // until stopped
            return;
        }
        if (m_eMode == EMode::Answer) {
            size_t sent = 0;
            while (sent < m_answer.size()) {
                const ssize_t n = send(c, m_answer.data() + sent, m_answer.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
        }
    }

    static size_t ContentLength(const std::string& head) {
        std::string lower;
        for (char ch : head) lower.push_back(static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch));
        const size_t at = lower.find("\r\ncontent-length:");
        if (at == std::string::npos) return 0;
        return static_cast<size_t>(strtoull(head.c_str() + at + 17, nullptr, 10));
    }

    std::string m_answer;
    EMode m_eMode;
    int m_fd = -1;
    WORD m_wPort = 0;
    std::atomic<bool> m_bStop{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_requests;
    std::thread m_thread;
};

}  // namespace mjtest
