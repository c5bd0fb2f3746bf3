// The FTP upload against Debian's pyftpdlib on 127.0.0.1: with TLS required
// the file arrives in the root under its name; a refused login and a server
// without TLS end the job with a failure and no crash; the account appears in
// no error text.
#include "platform/http/FtpUpload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "testsupport/FtpPeer.h"
#include "testsupport/TempFolder.h"

namespace {

constexpr const char* kUser = "recorder";
constexpr const char* kPassword = "test-only-Pw7";  // a test value

// Each test gets a fresh folder and peer object. SetUp skips the test, with the peer's own reason,
// when the FTP server cannot be run on this machine.
class FtpUploadNet : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!mjtest::CFtpPeer::IsAvailable(&why)) GTEST_SKIP() << why;
        std::filesystem::create_directories(m_tmp.Disk("local"));
        // The explicit length 11 keeps both zero bytes of the head; a plain literal would end at
        // the first one, after five bytes. With the 70000 filler bytes the file is 70011 long.
        m_tmp.Write("local/replay.krrep", std::string("KrRep\0pavu\0", 11) + std::string(70000, 'z'));
    }

    WORD Serve(const char* pszMode) { return m_peer.Start(pszMode, kUser, kPassword); }
    MJ_FTP_OPTIONS Options(WORD wPort) {
        MJ_FTP_OPTIONS opt;
        opt.nPort = wPort;
        opt.strCaFile = m_peer.CertFile();
        opt.dwTotalTimeoutMs = 20000;
        return opt;
    }
    // Runs one upload to its end and returns its result. No window is named, so the result comes
    // through the callback, which holds a reference to the local promise: the join must stay ahead
    // of the return. If the callback were not called, get() would wait forever.
    MJ_FTP_RESULT Upload(WORD wPort, const char* pszUser, const char* pszPassword, const char* pszName) {
        std::promise<MJ_FTP_RESULT> done;
        std::thread worker = FtpUploadStart(m_tmp.Win("local/replay.krrep").c_str(), "127.0.0.1", "", pszName,
                                            pszUser, pszPassword, nullptr, 0, Options(wPort),
                                            [&done](const MJ_FTP_RESULT& r) { done.set_value(r); });
        worker.join();
        return done.get_future().get();
    }

    mjtest::CTempFolder m_tmp;
    mjtest::CFtpPeer m_peer;
};

TEST_F(FtpUploadNet, WithTlsTheFileArrivesInTheRootUnderItsName) {
    const WORD wPort = Serve("tls");
    ASSERT_NE(wPort, 0);
    const MJ_FTP_RESULT r = Upload(wPort, kUser, kPassword, "测试_2024年3月1日.krrep");
    EXPECT_TRUE(r.bOk) << r.strError;
    // The file is looked up under the UTF-8 bytes of its name, so a name stored in another
    // encoding would not be found.
    const std::string arrived = m_peer.Read(mjtest::U8(u8"测试_2024年3月1日.krrep"));
    // 11 head bytes and 70000 filler bytes. The contents are compared under EXPECT_TRUE, so a
    // mismatch does not print both files.
    EXPECT_EQ(arrived.size(), 70011u);
    EXPECT_TRUE(arrived == m_tmp.Read("local/replay.krrep"));
}

TEST_F(FtpUploadNet, ARefusedLoginOrAServerWithoutTlsFailsTheJob) {
    {
        const WORD wPort = Serve("tls");
        ASSERT_NE(wPort, 0);
        const MJ_FTP_RESULT r = Upload(wPort, kUser, "wrong-test-pw", "a.krrep");
        EXPECT_FALSE(r.bOk);
        // An empty text would pass the password search below without proving anything.
        EXPECT_FALSE(r.strError.empty());
        EXPECT_EQ(r.strError.find("wrong-test-pw"), std::string::npos) << r.strError;
        EXPECT_FALSE(m_peer.Exists("a.krrep"));
    }
    const WORD wPort = Serve("plain");
    ASSERT_NE(wPort, 0);
    const MJ_FTP_RESULT r = Upload(wPort, kUser, kPassword, "b.krrep");
    EXPECT_FALSE(r.bOk) << "a plain server is refused";
    EXPECT_EQ(r.strError.find(kPassword), std::string::npos) << r.strError;
    EXPECT_FALSE(m_peer.Exists("b.krrep"));
    // The account was never sent: the server saw no login.
    EXPECT_EQ(m_peer.Log().find("logged in"), std::string::npos) << m_peer.Log();
}

// Needs no peer, so it does not use the fixture. The job is run directly on this thread.
TEST(FtpUpload, BadJobsFailBeforeAnyConnection) {
    mjtest::CTempFolder tmp;
    tmp.Write("f", "x");
    struct Case {
        const char* local;
        const char* host;
        const char* folder;
        const char* name;
    };
    // The table keeps pointers into this string, so it must outlive the cases.
    const std::string f = tmp.Win("f");
    // Each row spoils one field and leaves the others usable, so a failure can be laid to that
    // field.
    const Case cases[] = {
        {"\\no\\such\\file", "127.0.0.1", "", "a"}, {f.c_str(), "127.0.0.1/x", "", "a"},
        {f.c_str(), "user@127.0.0.1", "", "a"},     {f.c_str(), "", "", "a"},
        {f.c_str(), "127.0.0.1", "", ""},           {f.c_str(), "127.0.0.1", "../", "a"},
        {f.c_str(), "127.0.0.1", "", "a\\b"},
    };
    for (const Case& c : cases) {
        FtpUploadJob job;
        // sizeof gives the room only while these fields are arrays; a longer text is cut and still
        // ends with a zero.
        std::snprintf(job.szLocal, sizeof job.szLocal, "%s", c.local);
        std::snprintf(job.szHost, sizeof job.szHost, "%s", c.host);
        std::snprintf(job.szFolder, sizeof job.szFolder, "%s", c.folder);
        std::snprintf(job.szName, sizeof job.szName, "%s", c.name);
        MJ_FTP_OPTIONS opt;
        opt.nPort = 1;  // nothing listens: a case that got through would fail differently
        const MJ_FTP_RESULT r = MJ_FtpUploadRun(&job, opt);
        EXPECT_FALSE(r.bOk) << c.host << " " << c.name;
        // Set for a failed job too: it marks the end, not success.
        EXPECT_EQ(job.nDone, 1);
        // The refusals' own wording must therefore not contain "connect".
        EXPECT_EQ(r.strError.find("connect"), std::string::npos) << r.strError;
    }
}

// The poster is a plain function and can capture nothing, so it reaches the test's promise through
// this static pointer. A promise takes one value: a second post would throw.
struct Posted {
    static std::promise<std::pair<FtpUploadJob*, LPARAM>>*& Slot() {
        static std::promise<std::pair<FtpUploadJob*, LPARAM>>* p = nullptr;
        return p;
    }
    static BOOL Post(HWND, UINT, WPARAM w, LPARAM l) {
        Slot()->set_value({reinterpret_cast<FtpUploadJob*>(w), l});
        return TRUE;
    }
};

TEST(FtpUpload, AJobNamingAWindowIsPostedBackDone) {
    std::promise<std::pair<FtpUploadJob*, LPARAM>> posted;
    Posted::Slot() = &posted;
    MJ_SetFtpPoster(&Posted::Post);
    // Only its address is used, as a window handle that is not null; Post ignores it.
    int window = 0;
    std::thread worker = FtpUploadStart("\\no\\file", "127.0.0.1", "", "a", kUser, kPassword, &window, 2042);
    worker.join();
    const auto got = posted.get_future().get();
    // Reset before the first ASSERT, which leaves the test on failure: Post must not stay
    // installed once the promise behind Slot() is gone.
    MJ_SetFtpPoster(nullptr);
    ASSERT_NE(got.first, nullptr);
    EXPECT_EQ(got.second, 0);
    EXPECT_EQ(got.first->nDone, 1);
    EXPECT_EQ(got.first->uMessage, 2042u);
    EXPECT_STREQ(got.first->szUser, kUser);
    delete got.first;  // the receiver owns it
}

}  // namespace
