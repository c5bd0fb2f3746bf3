/*
 * Paints skin pictures whose colours a test knows in advance, reads canvas pixels back for
 * comparison, and copies the values that message records point at. AddImage and AddPainted both
 * pass a COLORREF function through Opaque, which turns it into the pixel writer AddPicture takes.
 * Near then allows for small losses when such a picture has been drawn.
 */
#include "framework/panels/tests/PanelsTestSupport.h"

#include <cstdio>

#include "engine/controls/Control.h"
#include "engine/graphics/TextObject.h"

namespace paneltest {

namespace {

// Opaque pixels of the COLORREF (0x00BBGGRR) the function gives.
mjtest::PixelFn Opaque(COLORREF (*color)(int x, int y, int f)) {
    return [color](int x, int y, int f, BYTE* p) {
        const COLORREF c = color(x, y, f);
        // Blue goes first: 0x2040C0 is stored as 20, 40, C0 and the alpha 255.
        p[0] = static_cast<BYTE>(c >> 16);
        p[1] = static_cast<BYTE>(c >> 8);
        p[2] = static_cast<BYTE>(c);
        p[3] = 255;
    };
}

// Opaque takes a plain function pointer, so its lambda cannot capture the caller's function;
// AddPainted passes it through here, and each call replaces the previous one.
COLORREF (*g_painter)(int x, int y) = nullptr;

}  // namespace

COLORREF FrameColor(int nFrame) {
    static const COLORREF colors[] = {0x2040C0, 0x30A050, 0xB03070, 0x40B0B0, 0x9060F0, 0x10D0E0};
    // Colours repeat after six frames: frame 6 looks like frame 0.
    return colors[static_cast<size_t>(nFrame) % (sizeof colors / sizeof colors[0])];
}

bool Recorder::Take(MsgRecord* rec) {
    if (rec->message == EM_SCROLL_POSITION && rec->param1) {
        const double* v = reinterpret_cast<const double*>(rec->param1);
        // The record carries only a pointer, so the numbers themselves are kept.
        scrolls.push_back({v[0], v[1], v[2]});
    } else if (valueMessage && rec->message == valueMessage && rec->param1) {
        values.push_back(*reinterpret_cast<const int*>(rec->param1));
    }
    return false;
}

void Engine::AddImage(const char* pszName, int w, int h, int frames) {
    AddPicture(pszName, w, h, frames, Opaque([](int, int, int f) { return FrameColor(f); }));
}

void Engine::AddPainted(const char* pszName, int w, int h, COLORREF (*color)(int x, int y)) {
    g_painter = color;
    AddPicture(pszName, w, h, 1, Opaque([](int x, int y, int) { return g_painter(x, y); }));
}

COLORREF Pixel(TextObject* t, int x, int y) {
    return t ? t->GetPixelColor(x, y) : 0;
}

::testing::AssertionResult Near(COLORREF actual, COLORREF expected) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF),
                  b = static_cast<int>((expected >> shift) & 0xFF);
        if (a - b > 2 || b - a > 2) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%06X is not near 0x%06X", actual, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace paneltest
