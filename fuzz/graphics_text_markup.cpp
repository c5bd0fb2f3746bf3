// TextScript markup on arbitrary bytes. The first eight bytes choose the box
// and the style, the rest is the text: a font on the fixed-box glyph source
// draws and measures it, and a text object breaks it into lines and fits it.
// Every layout must end and stay inside its buffers, and a text object must
// give the shared font its style back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/GdiFont.h"
#include "engine/graphics/TextObject.h"
#include "platform/font/BoxGlyphSource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const int W = data[0] % 48 + 1;
    const int H = data[1] % 48 + 1;
    FontDesc d = {};
    d.nHeight = data[2] == 255 ? 300 : data[2] % 40;
    d.nAdvance = d.nHeight;
    d.nWeight = 400;
    d.nPitch = static_cast<int8_t>(data[3]) % 6;
    d.nRowSpace = static_cast<int8_t>(data[4]) % 12;
    d.nLeftMargin = data[5] % 12 - 3;
    d.nRightMargin = data[6] % 12 - 3;
    d.nWrap = data[7] & 1;
    d.nUnderline = (data[7] >> 1) & 1;
    d.nOpacity = data[7] & 4 ? 128 : 255;
    d.dwColor = 0x00336699;
    const std::string text(reinterpret_cast<const char*>(data) + 8, size - 8);

    auto source = std::make_unique<CBoxGlyphSource>();
    source->SetCoverage(static_cast<BYTE>(data[7] | 1));
    GdiFont font;
    font.InitializeWith(std::move(source));

    std::vector<BYTE> pixels(static_cast<size_t>(W * H * 4), 0);
    font.SetFontDesc(&d);
    // The raw bytes, with no terminator after them: the layout keeps to the length.
    font.DrawTextBytes(pixels.data(), W, H, data[5] % 8 - 2, data[6] % 8 - 2,
                       reinterpret_cast<const char*>(data) + 8, size - 8);
    font.SetFontDesc(&d);
    int w = 0, h = 0;
    font.MeasureText(0, 0, text.c_str(), &w, &h);
    font.SetFontDesc(&d);
    font.MeasureHeight(W, text.c_str());

    FontDesc shared = {};
    shared.nHeight = 12;
    shared.nWrap = 1;
    font.SetFontDesc(&shared);
    TextObject object;
    object.Create(W, H, 0xff00ff, &font);
    object.SetFontDesc(&d);
    object.DrawText(1, 1, text.c_str());
    if (std::memcmp(&font.GetDesc(), &shared, sizeof(shared)) != 0) std::abort();
    object.DrawTextLines(text.c_str(), 0);
    if (std::memcmp(&font.GetDesc(), &shared, sizeof(shared)) != 0) std::abort();
    object.DrawTextCentred(W / 2, H / 2, text.c_str());
    object.DrawTextFitted(text.c_str(), data[2] & 0x80 ? data[2] % 32 : 0, data[3] % 4, data[4] % 4);
    object.MeasureTextHeight(text.c_str(), W);
    return 0;
}
