/*
 * Turns a text drawing into a cursor bitmap in one pass over the lines: the first line that is no
 * comment sets the hot spot, and each later one fills the next pixel row from the top. The work
 * goes into a local image, moved to the caller at the end, so a failure leaves the output
 * untouched.
 */
#include "tools/assetgen/CursorPicture.h"

#include <cstdio>
#include <string_view>
#include <utility>

bool ReadCursorPicture(const char* pData, size_t nLength, int nWidth, int nHeight, CursorImage* pOut,
                       std::string* pError) {
    CursorImage img;
    img.nWidth = nWidth;
    img.nHeight = nHeight;
    img.pixels.assign(static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight), 0);
    const std::string_view all(pData ? pData : "", pData ? nLength : 0);
    bool bHot = false;
    int row = 0, nLine = 0;
    auto fail = [&](const std::string& why) {
        *pError = std::to_string(nLine) + ": " + why;
        return false;
    };
    for (size_t at = 0; at < all.size();) {
        const size_t nl = std::min(all.find('\n', at), all.size());
        std::string_view line = all.substr(at, nl - at);
        at = nl + 1;
        ++nLine;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Comments are skipped between rows too, so a row cannot start with #; a blank line after
        // the hot spot counts as a clear row.
        if (!line.empty() && line[0] == '#') continue;
        if (!bHot) {
            const std::string text(line);
            char word[16] = {};
            int x = -1, y = -1, used = 0;
            // %n is not counted in sscanf's result, hence 3; used then marks where y ended, and
            // only blanks may follow it.
            if (std::sscanf(text.c_str(), "%15s %d %d%n", word, &x, &y, &used) != 3 ||
                std::string(word) != "hotspot" ||
                text.find_first_not_of(" \t", static_cast<size_t>(used)) != std::string::npos || x < 0 ||
                y < 0 || x >= nWidth || y >= nHeight)
                return fail("the first line must be \"hotspot x y\" inside the picture");
            img.nHotX = x;
            img.nHotY = y;
            bHot = true;
            continue;
        }
        if (row >= nHeight || line.size() > static_cast<size_t>(nWidth))
            return fail("the picture is larger than " + std::to_string(nWidth) + " x " +
                        std::to_string(nHeight));
        for (size_t x = 0; x < line.size(); ++x) {
            uint32_t& px = img.pixels[static_cast<size_t>(row) * static_cast<size_t>(nWidth) + x];
            if (line[x] == 'X') px = 0xFF000000u;
            if (line[x] == '.') px = 0xFFFFFFFFu;
        }
        ++row;
    }
    // Reached without a hot spot when the text is empty or holds nothing but comments.
    if (!bHot) return fail("the first line must be \"hotspot x y\" inside the picture");
    *pOut = std::move(img);
    return true;
}
