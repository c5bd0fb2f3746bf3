// Writes a .cur file from a text picture (the executable's cursor resources
// are made at build time from such pictures). usage: win_cursorgen in.txt out.cur
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/win/CurFile.h"

// Turns the picture into a 32 x 32 image of 32-bit pixels, then into cursor bytes that go out in
// one write. Lines starting with # are skipped wherever they stand; the first other line sets the
// hotspot, and those after it fill the rows from 0 on. The output file is opened once the whole
// picture has been accepted, so a rejected picture leaves an existing file as it was.
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s picture.txt out.cur\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        fprintf(stderr, "%s: cannot be read\n", argv[1]);
        return 1;
    }
    CursorImage img;
    img.nWidth = img.nHeight = 32;
    img.pixels.assign(32 * 32, 0);
    std::string line;
    int row = 0;
    bool hot = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '#') continue;
        if (!hot) {
            std::istringstream words(line);
            std::string word;
            if (!(words >> word >> img.nHotX >> img.nHotY) || word != "hotspot" || img.nHotX < 0 ||
                img.nHotX > 31 || img.nHotY < 0 || img.nHotY > 31) {
                fprintf(stderr, "%s: the first line must be \"hotspot x y\" within 32 x 32\n", argv[1]);
                return 1;
            }
            hot = true;
            continue;
        }
        if (row >= 32 || line.size() > 32) {
            fprintf(stderr, "%s: the picture is larger than 32 x 32\n", argv[1]);
            return 1;
        }
        // An empty line still uses up a row. Pixels past the end of a short line, and characters
        // other than X and the dot, keep the 0 from assign.
        for (size_t x = 0; x < line.size(); ++x) {
            uint32_t& px = img.pixels[static_cast<size_t>(row) * 32 + x];
            if (line[x] == 'X') px = 0xFF000000u;
            if (line[x] == '.') px = 0xFFFFFFFFu;
        }
        ++row;
    }
    std::vector<uint8_t> file = WriteCurFile(img, kCurTypeCursor);
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) {
        fprintf(stderr, "%s: cannot be written\n", argv[2]);
        return 1;
    }
    return 0;
}
