// mjhall --scenario <file.ini> --client <program> [--settings <netlink.ini>]
//        [--root <folder>] [--server <host:port>] [--log <file>] [--fault <name>]
//        [--game-name <text>] [-- <more client arguments>]
// The stand-in hall: starts the client and plays the hall's side of the
// exchange (HallRun.h). Without --settings it reads netlink.ini beside the
// client; without --root it uses hallroot beside the client's folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/base/Gbk.h"
#include "tools/hall/HallRun.h"

namespace {

std::string Folder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int main(int argc, char** argv) {
    HallOptions opt;
    std::string logPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--") {
            for (++i; i < argc; ++i) opt.vClientExtra.push_back(argv[i]);
            break;
        }
        if (i + 1 >= argc) {
            fprintf(stderr, "mjhall: %s needs a value\n", a.c_str());
            return 2;
        }
        const std::string v = argv[++i];
        if (a == "--scenario")
            opt.strScenario = v;
        else if (a == "--client")
            opt.strClient = v;
        else if (a == "--settings")
            opt.strSettings = v;
        else if (a == "--root")
            opt.strRoot = v;
        else if (a == "--server")
            opt.strServer = v;
        else if (a == "--log")
            logPath = v;
        else if (a == "--fault")
            opt.strFault = v;
        else if (a == "--game-name") {
            // The client reads GBK; a shell hands over UTF-8.
            if (!Utf8ToGbkExact(v, opt.strGameName) || opt.strGameName.empty() ||
                opt.strGameName.size() > 127) {
                fprintf(stderr, "mjhall: --game-name takes 1 to 127 bytes of GBK text\n");
                return 2;
            }
        } else {
            fprintf(stderr, "mjhall: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (opt.strScenario.empty() || opt.strClient.empty()) {
        fprintf(stderr, "usage: mjhall --scenario <file.ini> --client <program> [options]\n");
        return 2;
    }
    if (opt.strSettings.empty()) opt.strSettings = Folder(opt.strClient) + "/netlink.ini";
    if (opt.strRoot.empty()) opt.strRoot = Folder(Folder(opt.strClient)) + "/hallroot";
    FILE* log = logPath.empty() ? stdout : fopen(logPath.c_str(), "a");
    if (!log) {
        fprintf(stderr, "mjhall: cannot write %s\n", logPath.c_str());
        return 2;
    }
    const int status = HallRun(opt, log);
    if (log != stdout) fclose(log);
    return status;
}
