/*
 * Runs real proxy programs as child processes on a loopback port for the net tests. A CProxyDaemon
 * fixes its folder and port on construction, the config builders read them from it, and Start
 * launches the program and returns once the port is listening. StartDante and StartTinyproxy do
 * this in order: find the program, write its files, then start it.
 */
#include "net/tests/ProxyPeers.h"

#include <fstream>
#include <iterator>

namespace nettest {

namespace fs = std::filesystem;

const char kUser[] = "mjtest";
const char kPassword[] = "test-pass-1";
// The login that danted checks uses this hash while the client sends kPassword, so the two have to
// change together.
const char kPasswordHash[] =
    "$6$mjtestsalt$v3I9S6AS7X0rgtQj4T1wvcZ.ztkmaUzr6H87cWxqKo8UcMUGf7527RJWIgWsOScb08B1Z117b5Qp5kwo04.x2.";

// m_dir is initialised from m_folder, so m_folder has to stay declared before it.
CProxyDaemon::CProxyDaemon() : m_dir(m_folder.Path()) {
    // The proxies may run as another user: they must reach their files.
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    m_wPort = MJ_FreeLoopbackPort();
}

// The child is stopped while m_folder still exists, since members are destroyed only after this
// body.
CProxyDaemon::~CProxyDaemon() {
    m_child.Stop();
}

// The temporary stream closes at the end of the statement, so the file is complete before a daemon
// reads it.
void CProxyDaemon::Write(const char* name, const std::string& text) {
    std::ofstream(m_dir / name) << text;
}

::testing::AssertionResult CProxyDaemon::Start(const std::vector<std::string>& argv) {
    std::string log = (m_dir / "daemon.out").string();
    if (!m_child.Start(argv, log.c_str())) return ::testing::AssertionFailure() << "cannot start " << argv[0];
    if (!MJ_WaitForListener(m_wPort, 10000, &m_child)) {
        std::ifstream in(log);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        return ::testing::AssertionFailure() << argv[0] << " did not come up: " << text;
    }
    return ::testing::AssertionSuccess();
}

std::string DanteConfig(const CProxyDaemon& d, bool bLogin) {
    std::string conf;
    conf += "logoutput: " + (d.Dir() / "danted.log").string() + "\n";
    conf += "internal: 127.0.0.1 port = " + std::to_string(d.Port()) + "\n";
    conf += "external: 127.0.0.1\n";
    conf += "clientmethod: none\n";
    conf += bLogin ? "socksmethod: username\n" : "socksmethod: none\n";
    // Only a superuser can switch users, so an ordinary run leaves these lines out.
    if (MJ_IsSuperUser()) conf += "user.privileged: root\nuser.unprivileged: nobody\n";
    conf += "client pass {\n  from: 127.0.0.0/8 to: 0.0.0.0/0\n}\n";
    // Dante applies the client rule to the incoming connection and this one to the request inside
    // it, here only CONNECT to loopback.
    conf += "socks pass {\n  from: 127.0.0.0/8 to: 127.0.0.0/8\n  command: connect\n}\n";
    return conf;
}

std::string TinyproxyConfig(const CProxyDaemon& d, bool bLogin) {
    std::string conf;
    conf += "Port " + std::to_string(d.Port()) + "\n";
    conf += "Listen 127.0.0.1\nTimeout 10\nAllow 127.0.0.1\nMaxClients 10\n";
    if (MJ_IsSuperUser()) conf += "User nobody\nGroup nogroup\n";
    if (bLogin) conf += std::string("BasicAuth ") + kUser + " " + kPassword + "\n";
    return conf;
}

::testing::AssertionResult StartDante(CProxyDaemon& d, bool bLogin, std::string* pSkip) {
    pSkip->clear();
    std::string danted;
    if (!MJ_FindProgram("danted", &danted)) {
        *pSkip = "danted (dante-server) is not installed";
        return ::testing::AssertionFailure() << *pSkip;
    }
    d.Write("danted.conf", DanteConfig(d, bLogin));
    if (!bLogin) return d.Start({danted, "-f", (d.Dir() / "danted.conf").string(), "-N", "1"});
    std::string unshare;
    if (!MJ_IsSuperUser() || !MJ_FindProgram("unshare", &unshare)) {
        *pSkip = "a private user database for danted needs root and unshare(1)";
        return ::testing::AssertionFailure() << *pSkip;
    }
    std::ifstream passwdIn("/etc/passwd");
    std::string passwd((std::istreambuf_iterator<char>(passwdIn)), std::istreambuf_iterator<char>());
    // The real entries are kept so that names such as nobody still resolve; the x sends the
    // password lookup to the shadow file.
    d.Write("passwd", passwd + std::string(kUser) + ":x:4242:4242::/nonexistent:/usr/sbin/nologin\n");
    d.Write("shadow", std::string(kUser) + ":" + kPasswordHash + ":19000:0:99999:7:::\n");
    // The && chain keeps danted from running over the real files when a mount fails, and exec lets
    // it take the shell's place as the process m_child started.
    std::string script = "mount --bind " + (d.Dir() / "passwd").string() + " /etc/passwd && mount --bind " +
                         (d.Dir() / "shadow").string() + " /etc/shadow && exec " + danted + " -f " +
                         (d.Dir() / "danted.conf").string() + " -N 1";
    return d.Start({unshare, "-m", "--propagation", "private", "sh", "-c", script});
}

::testing::AssertionResult StartTinyproxy(CProxyDaemon& d, bool bLogin, std::string* pSkip) {
    pSkip->clear();
    std::string tinyproxy;
    if (!MJ_FindProgram("tinyproxy", &tinyproxy)) {
        *pSkip = "tinyproxy is not installed";
        return ::testing::AssertionFailure() << *pSkip;
    }
    d.Write("tinyproxy.conf", TinyproxyConfig(d, bLogin));
    return d.Start({tinyproxy, "-d", "-c", (d.Dir() / "tinyproxy.conf").string()});
}

}  // namespace nettest
