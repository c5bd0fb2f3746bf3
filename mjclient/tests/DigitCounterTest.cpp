// The digit counter: zero padding, the suffix, and replacing the digit image.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/graphics/TextObject.h"
#include "mjclient/DigitCounter.h"
#include "testsupport/HeadlessEngine.h"

namespace {

// Frame f of a digit strip is one colour of its own.
void AddDigits(mjtest::CHeadlessEngine& e, const char* pszName, int nFrames, BYTE red) {
    e.AddPicture(pszName, 8, 12, nFrames, [red](int, int, int f, BYTE* p) {
        p[0] = static_cast<BYTE>(20 + 20 * f);
        p[1] = 0x55;
        p[2] = red;
        p[3] = 255;
    });
}

struct CounterRig {
    CounterRig() {
        AddDigits(e, "dg", 10, 0x10);
        AddDigits(e, "dg2", 10, 0xE0);
        AddDigits(e, "dg_short", 4, 0x70);
        e.AddPicture("liang", 8, 12, 1, [](int, int, int, BYTE* p) {
            p[0] = 1;
            p[1] = 2;
            p[2] = 3;
            p[3] = 255;
        });
        owner = e.NewRecorder();
        counter = new CDigitCounter();
        owner->AddObject(counter);
    }
    // The colour frame f of the image draws.
    COLORREF Colour(const char* pszName, int f) {
        const ImageInfo image = e.Image(pszName, f);
        TextObject* pRef = owner->CreateTextObject(image.nWidth, image.nHeight, kTextObjectKey);
        pRef->DrawImage(&image, 0, 0, 0, 0, 0.0, 1.0);
        return pRef->GetPixelColor(4, 6);
    }
    // The colour of the n-th glyph drawn (each 8 wide).
    COLORREF Drawn(int n) { return counter->GetCanvas()->GetPixelColor(8 * n + 4, 6); }
    int DrawnCount() { return counter->GetCanvas()->GetFrameWidth() / 8; }

    mjtest::CHeadlessEngineOf<mjtest::CMessageRecorder> e;
    mjtest::CMessageRecorder* owner = nullptr;
    CDigitCounter* counter = nullptr;
};

DWORD GlyphCode(const char* pszCharacter) {
    const auto* p = reinterpret_cast<const unsigned char*>(pszCharacter);
    return std::strlen(pszCharacter) < 2 ? p[0] : static_cast<DWORD>(p[0]) * 256u + p[1];
}

TEST(DigitCounter, ZeroPadSuffixAndPlainValues) {
    const struct {
        DWORD style;
        BOOL bZeroPad;
        int nValue;
        const char* pszDigits;  // the digits drawn, then a suffix glyph when "+"
    } kCases[] = {
        {0, TRUE, 9, "09"},  {0, FALSE, 9, "9"},
        {0, TRUE, 12, "12"}, {0, FALSE, 12, "12"},
        {0, TRUE, 0, "00"},  {kLabelSuffix, TRUE, 5, "5+"},  // a suffix wins over the zero pad
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszDigits);
        CounterRig r;
        r.counter->CreateDigits("dg", c.style);
        r.counter->AddGlyph("两", &static_cast<const ImageInfo&>(r.e.Image("liang")));
        if (c.style & kLabelSuffix) r.counter->SetSuffix("两");
        r.counter->SetZeroPad(c.bZeroPad);
        r.counter->SetValue(c.nValue);
        // A digit is 8 wide, the double-byte suffix a whole cell of 16.
        const int nDigits = static_cast<int>(std::strcspn(c.pszDigits, "+"));
        const bool bSuffix = c.pszDigits[nDigits] == '+';
        ASSERT_EQ(r.DrawnCount(), nDigits + (bSuffix ? 2 : 0));
        for (int i = 0; i < nDigits; ++i) EXPECT_EQ(r.Drawn(i), r.Colour("dg", c.pszDigits[i] - '0')) << i;
        if (bSuffix) {
            EXPECT_EQ(r.Drawn(nDigits), r.Colour("liang", 0));
        }
    }
}

TEST(DigitCounter, ANewDigitImageReplacesEveryGlyph) {
    CounterRig r;
    r.counter->CreateDigits("dg", 0);
    r.counter->AddGlyph("两", &static_cast<const ImageInfo&>(r.e.Image("liang")));
    ASSERT_EQ(r.counter->GetGlyphCount(), 11u);
    r.counter->SetValue(47);
    r.counter->SetDigitImage("dg2");
    EXPECT_EQ(r.counter->GetGlyphCount(), 10u);
    EXPECT_EQ(r.counter->FindGlyph(GlyphCode("两")), nullptr);
    // Redrawn at once with the new digits.
    ASSERT_EQ(r.DrawnCount(), 2);
    EXPECT_EQ(r.Drawn(0), r.Colour("dg2", 4));
    EXPECT_EQ(r.Drawn(1), r.Colour("dg2", 7));
}

TEST(DigitCounter, AnImageWithFewerThanTenFramesDrawsWhatItHas) {
    CounterRig r;
    r.counter->CreateDigits("dg", 0);
    r.counter->SetDigitImage("dg_short");
    EXPECT_EQ(r.counter->GetGlyphCount(), 4u);
    r.counter->SetValue(3);
    ASSERT_EQ(r.DrawnCount(), 1);
    EXPECT_EQ(r.Drawn(0), r.Colour("dg_short", 3));
    r.counter->SetValue(58);  // no glyph for either digit: nothing breaks
    r.e.Step();
    // A missing image leaves a counter without digits, and it still counts.
    CDigitCounter* pBare = new CDigitCounter();
    r.owner->AddObject(pBare);
    pBare->SetDigitImage("no_such_digits");
    pBare->SetValue(12);
    EXPECT_EQ(pBare->GetGlyphCount(), 0u);
    EXPECT_EQ(pBare->GetValue(), 12);
}

}  // namespace
