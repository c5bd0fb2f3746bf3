// The game's program with a recording sound device, for the end-to-end chat
// test: the program runs as the hall starts it, but every sound it decodes
// and every play is appended as a line to the file MJ_SOUND_LOG names:
//   stream <handle> <length> <FNV-1a of the bytes, hex>
//   play <handle>
// Nothing is heard; the test tells the sounds apart by their bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "game/MyGameApp.h"
#include "platform/audio/FakeAudioDevice.h"

namespace {

class CSoundLog : public CFakeAudioDevice {
public:
    explicit CSoundLog(const char* pszPath)
        : m_fd(pszPath != nullptr ? open(pszPath, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1) {}
    ~CSoundLog() override {
        if (m_fd >= 0) close(m_fd);
    }
    CSoundLog(const CSoundLog&) = delete;
    CSoundLog& operator=(const CSoundLog&) = delete;

    DWORD StreamCreateMemory(const void* pData, DWORD dwLength, DWORD dwFlags) override {
        const DWORD h = CFakeAudioDevice::StreamCreateMemory(pData, dwLength, dwFlags);
        uint32_t hash = 2166136261u;
        const auto* p = static_cast<const unsigned char*>(pData);
        for (DWORD i = 0; p != nullptr && i < dwLength; ++i) hash = (hash ^ p[i]) * 16777619u;
        char line[96];
        Write(line, std::snprintf(line, sizeof line, "stream %lu %lu %08x\n", static_cast<unsigned long>(h),
                                  static_cast<unsigned long>(dwLength), hash));
        return h;
    }
    BOOL ChannelPlay(DWORD hChannel, BOOL bRestart) override {
        char line[48];
        Write(line, std::snprintf(line, sizeof line, "play %lu\n", static_cast<unsigned long>(hChannel)));
        return CFakeAudioDevice::ChannelPlay(hChannel, bRestart);
    }

private:
    // One write per line, so that a reader never sees half of one.
    void Write(const char* pLine, int n) {
        if (m_fd >= 0 && n > 0 && write(m_fd, pLine, static_cast<size_t>(n)) != n) std::perror("sound log");
    }
    int m_fd;
};

}  // namespace

int main(int argc, char** argv) {
    CSoundLog log(std::getenv("MJ_SOUND_LOG"));
    SetAudioDevice(&log);
    const int rc = MJ_RunGame(argc, argv);
    SetAudioDevice(nullptr);
    return rc;
}
