// gbkescape: the build-time tool around GbkEscapeSource.
// usage: gbkescape <input> <output> [<name for #line>]
#include "tools/gbkescape/GbkEscape.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// Exits with 2 on wrong usage and 1 when reading, escaping or writing fails, which a build step
// can test.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gbkescape <input> <output> [<name for #line>]\n");
        return 2;
    }
    // Binary mode keeps line ends and UTF-8 bytes as they are.
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "gbkescape: cannot read %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    std::string src = ss.str();
    std::string name = argc > 3 ? argv[3] : argv[1];
    std::string escaped, error;
    if (!GbkEscapeSource(src, name, escaped, error)) {
        std::fprintf(stderr, "gbkescape: %s\n", error.c_str());
        return 1;
    }
    // The result goes to a side file that is renamed last, so a run that fails earlier leaves the
    // old output in place, not half of a new one.
    std::string tmp = std::string(argv[2]) + ".tmp";
    {
        // The inner scope closes the stream before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            std::fprintf(stderr, "gbkescape: cannot write %s\n", tmp.c_str());
            return 1;
        }
        out << escaped;
        if (!out.flush()) return 1;
    }
    if (std::rename(tmp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "gbkescape: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
