// The generated skin packs as the client reads them: every picture of the
// image tables found once, with its frames, size, delays and slices; the
// drawing rules the widgets rely on; the same bytes from every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/ResourcePack.h"
#include "platform/base/Gbk.h"
#include "tools/assetgen/AssetGen.h"
#include "tools/assetgen/ReadBack.h"
#include "tools/vtrpack/PackBuilder.h"

namespace fs = std::filesystem;

// fontconfig keeps a few blocks from parsing the system configuration and
// never frees them; sanitized runs are told so (the library is named: its
// frames carry no frame pointers).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

struct ManifestRow {
    std::string name;  // GBK
    std::string frames;
    std::string size;
    std::string check;
};

std::vector<ManifestRow> LoadManifest() {
    std::vector<ManifestRow> rows;
    std::ifstream in(MJ_ASSET_MANIFEST);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream f(line);
        ManifestRow r;
        f >> r.name >> r.frames >> r.size >> r.check;
        r.name = Utf8ToGbk(r.name);
        rows.push_back(r);
    }
    return rows;
}

AssetList LoadList() {
    AssetList list;
    std::string error;
    EXPECT_TRUE(LoadAssetList({MJ_ASSET_DATA}, &list, &error)) << error;
    return list;
}

const AssetItem* FindItem(const AssetList& list, const std::string& gbk) {
    for (const AssetItem& it : list.items) {
        if (it.strName == gbk) return &it;
    }
    return nullptr;
}

struct Px {
    int r, g, b, a;
};

Px PixelOf(const ImageInfo& info, int frame, int x, int y) {
    PictureFrame f;
    ImageInfo at = info;
    at.nFrame = frame;
    f.SetImageInfo(at);
    const COLORREF c = f.GetPixelColor(x, y);
    return {static_cast<int>(c & 0xFF), static_cast<int>(c >> 8 & 0xFF), static_cast<int>(c >> 16 & 0xFF),
            f.GetPixelAlpha(x, y)};
}

class AssetPacks : public ::testing::Test {
protected:
    void SetUp() override {
        m_list = LoadList();
        std::string error;
        ASSERT_GT(m_reader.LoadPacks(m_list, MJ_ASSET_PROGRAM_DIR, &error), 0) << error;
    }
    // Names here are GBK literals, as the client's code has them.
    ImageInfo Image(const char* name, int frame = 0) { return m_reader.Image(name, frame); }

    AssetList m_list;
    CPackReader m_reader;
};

TEST_F(AssetPacks, EveryTablePictureHasOneKeyWithItsFramesSizeDelaysAndSlices) {
    // Keys over the ten packs' directories: the engine keeps the first loaded,
    // so a name stored twice would hide one of its pictures.
    std::map<NameKey, int> keys;
    for (const AssetPack& pack : m_list.packs) {
        PackFile pf(Utf8ToGbk(PackDiskPath(MJ_ASSET_PROGRAM_DIR, pack)).c_str());
        ASSERT_TRUE(pf.IsOpen()) << GbkToUtf8(pack.strPath);
        if (pf.GetEntryCount() == 0) continue;
        pf.Rewind();
        do ++keys[pf.GetEntry().key];
        while (pf.FindNext(0));
    }
    const std::vector<ManifestRow> rows = LoadManifest();
    ASSERT_EQ(rows.size(), 405u);
    for (const ManifestRow& row : rows) {
        SCOPED_TRACE(GbkToUtf8(row.name));
        EXPECT_EQ(keys[NameKey((row.name + ".imge").c_str())], 1);
        const ImageInfo info = m_reader.Image(row.name);
        ASSERT_NE(info.pPicture, nullptr);
        const PictureData& pic = *info.pPicture;
        if (row.frames == "a") {
            EXPECT_GE(pic.wFrameCount, 2);
            ASSERT_TRUE(pic.dwFlags & PIC_DELAYS);
            for (int f = 0; f < pic.wFrameCount; ++f) {
                EXPECT_GE(pic.pDelays[f], 80u);
                EXPECT_LE(pic.pDelays[f], 150u);
            }
        } else {
            EXPECT_EQ(pic.wFrameCount, std::stoi(row.frames));
            EXPECT_FALSE(pic.dwFlags & PIC_DELAYS);
        }
        int w = 0, h = 0;
        if (std::sscanf(row.size.c_str(), "%dx%d", &w, &h) >= 1) {
            EXPECT_EQ(info.nWidth, w);
            if (h) {
                EXPECT_EQ(info.nHeight, h);
            }
        }
        // The packs hold what the data file says.
        const AssetItem* item = FindItem(m_list, row.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(info.nWidth, item->nWidth);
        EXPECT_EQ(info.nHeight, item->nHeight);
        EXPECT_EQ(pic.wFrameCount, item->nFrames);
        if (row.check == "slice") {
            // The three-part stretch keeps slice + ceil(length / 2) at each end:
            // a negative slice leaves a few rows for the caps and a middle.
            ASSERT_TRUE(pic.dwFlags & PIC_SLICE);
            const bool bVertical = info.nHeight > info.nWidth;
            const int len = bVertical ? info.nHeight : info.nWidth;
            const int cap = (bVertical ? pic.sSliceY : pic.sSliceX) + (len + 1) / 2;
            EXPECT_LT(bVertical ? pic.sSliceY : pic.sSliceX, 0);
            EXPECT_GE(cap, 2);
            EXPECT_LT(2 * cap, len);
        }
        if (row.check == "board") {
            const NinePatch p = AnalyseNinePatch(info);
            for (int i = 1; i <= 9; ++i) {
                EXPECT_LT(p.rc[i].left, p.rc[i].right) << "patch " << i;
                EXPECT_LT(p.rc[i].top, p.rc[i].bottom) << "patch " << i;
            }
            EXPECT_GE(p.rc[1].bottom - p.rc[1].top, 24);  // room for the title
            // The hole crosses the centre column and the centre picture is opaque.
            EXPECT_EQ(PixelOf(info, 0, info.nWidth / 2, info.nHeight / 2).a, 0);
            for (int y = 0; y < info.nHeight; y += 7)
                for (int x = 0; x < info.nWidth; x += 7) EXPECT_EQ(PixelOf(info, 1, x, y).a, 255);
        }
    }
}

TEST_F(AssetPacks, TheDataFileMakesTheTablePicturesAndTheEmoticonIndexOnly) {
    std::set<std::string> table;
    for (const ManifestRow& row : LoadManifest()) table.insert(row.name);
    std::set<std::string> made;
    for (const AssetItem& it : m_list.items) {
        if (it.strExt == ".pps") {
            EXPECT_TRUE(table.count(it.strName)) << GbkToUtf8(it.strName) << " is in no image table";
            made.insert(it.strName);
        } else {
            EXPECT_EQ(it.FileName(), "表情索引.txt");
        }
    }
    EXPECT_EQ(made, table);
    EXPECT_EQ(m_list.packs.size(), 10u);
}

TEST_F(AssetPacks, NamesThatDifferOnlyInCaseStayApart) {
    const ImageInfo overlay = Image("animation_autoplaying");
    const ImageInfo mark = Image("animation_AutoPlay");
    ASSERT_TRUE(overlay.pPicture && mark.pPicture);
    EXPECT_NE(overlay.pPicture, mark.pPicture);
    EXPECT_NE(overlay.nWidth, mark.nWidth);
    EXPECT_NE(Image("Btn_Suo").pPicture, nullptr);
    EXPECT_EQ(Image("btn_Suo").pPicture, nullptr);
    EXPECT_EQ(Image("btn_suo").pPicture, nullptr);
}

// Over a mid-grey background, as a button is seen on a panel.
double MeanLuminance(const ImageInfo& info, int frame) {
    double sum = 0.0;
    for (int y = 0; y < info.nHeight; ++y) {
        for (int x = 0; x < info.nWidth; ++x) {
            const Px p = PixelOf(info, frame, x, y);
            const double a = p.a / 255.0;
            const double lum = 0.299 * p.r + 0.587 * p.g + 0.114 * p.b;
            sum += lum * a + 128.0 * (1.0 - a);
        }
    }
    return sum / (info.nWidth * info.nHeight);
}

TEST_F(AssetPacks, ButtonsShowNormalHoverPressedAndDisabled) {
    int buttons = 0;
    for (const AssetItem& it : m_list.items) {
        if (it.strKind != "button") continue;
        SCOPED_TRACE(GbkToUtf8(it.strName));
        ++buttons;
        const ImageInfo info = m_reader.Image(it.strName);
        ASSERT_NE(info.pPicture, nullptr);
        ASSERT_EQ(info.pPicture->wFrameCount, 4);
        const double normal = MeanLuminance(info, 0), hover = MeanLuminance(info, 1),
                     pressed = MeanLuminance(info, 2);
        EXPECT_GT(hover, normal);
        EXPECT_LT(pressed, normal);
        // Disabled: grey only.
        for (int y = 0; y < info.nHeight; ++y) {
            for (int x = 0; x < info.nWidth; ++x) {
                const Px p = PixelOf(info, 3, x, y);
                if (p.a == 0) continue;
                EXPECT_LE(std::abs(p.r - p.g) + std::abs(p.g - p.b), 4) << x << "," << y;
            }
        }
        if (it.Get("style", "") == "flat") continue;
        // Pressed is one pixel down: its top row is empty, the normal one's is not.
        int top0 = 0, top2 = 0;
        for (int x = 0; x < info.nWidth; ++x) {
            top0 += PixelOf(info, 0, x, 0).a;
            top2 += PixelOf(info, 2, x, 0).a;
        }
        EXPECT_GT(top0, 0);
        EXPECT_EQ(top2, 0);
    }
    EXPECT_GT(buttons, 70);
}

TEST_F(AssetPacks, CaptionsAreDrawnWhereTheNameCarriesTextAndNotOnPlainButtons) {
    const std::pair<const char*, bool> cases[] = {
        {"同意", true},        {"拒绝", true},         {"杠牌", true},       {"不杠", true},
        {"低保", true},        {"btn_我要领取", true}, {"btn_Hu_big", true}, {"系统通知框_按钮", false},
        {"保险箱按钮", false},
    };
    for (const auto& [name, bCaption] : cases) {
        SCOPED_TRACE(name);
        const ImageInfo info = Image(name);
        ASSERT_NE(info.pPicture, nullptr);
        int white = 0;
        for (int y = 0; y < info.nHeight; ++y) {
            for (int x = 0; x < info.nWidth; ++x) {
                const Px p = PixelOf(info, 0, x, y);
                if (p.a == 255 && p.r > 230 && p.g > 230 && p.b > 230) ++white;
            }
        }
        if (bCaption)
            EXPECT_GT(white, 20);
        else
            EXPECT_EQ(white, 0);
    }
}

// Bounds of the pixels with alpha in one frame.
bool Ink(const ImageInfo& info, int frame, int* pLeft, int* pRight) {
    *pLeft = info.nWidth;
    *pRight = -1;
    for (int y = 0; y < info.nHeight; ++y) {
        for (int x = 0; x < info.nWidth; ++x) {
            if (PixelOf(info, frame, x, y).a > 64) {
                *pLeft = std::min(*pLeft, x);
                *pRight = std::max(*pRight, x);
            }
        }
    }
    return *pRight >= 0;
}

TEST_F(AssetPacks, GlyphStripsHoldTheirCharactersInOrderWithTheColonInAHalfCell) {
    const ImageInfo word = Image("word_waitmatchstart");
    ASSERT_EQ(word.pPicture->wFrameCount, 18);
    const std::vector<std::string> chars = SplitGbkChars("比赛倒计时:天时分秒小报名费银两通宝");
    ASSERT_EQ(chars.size(), 18u);
    for (int f = 0; f < 18; ++f) {
        SCOPED_TRACE(f);
        int l = 0, r = 0;
        ASSERT_TRUE(Ink(word, f, &l, &r));
        if (chars[static_cast<size_t>(f)] == ":")
            EXPECT_LT(r, word.nWidth / 2);  // the label gives it the left half
        else
            EXPECT_GE(r, word.nWidth / 2);
    }
    for (const char* name : {"digit_waitmatchstart", "digit_MatchRank", "digit_Clock_big", "digit_flower",
                             "digitUserRank", "digit_basesdeposit_small"}) {
        SCOPED_TRACE(name);
        const ImageInfo digits = Image(name);
        ASSERT_EQ(digits.pPicture->wFrameCount, 10);
        for (int d = 0; d < 10; ++d) {
            int l = 0, r = 0;
            EXPECT_TRUE(Ink(digits, d, &l, &r)) << d;
        }
    }
    // The rank label's characters are as high as its digits.
    EXPECT_EQ(Image("char_第").nHeight, Image("digit_MatchRank").nHeight);
    EXPECT_EQ(Image("char_名").nHeight, Image("digit_MatchRank").nHeight);
}

// Centroid of the pixels of one ink colour in a frame.
bool Centroid(const ImageInfo& info, int frame, bool (*pred)(const Px&), double* pX, double* pY) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < info.nHeight; ++y) {
        for (int x = 0; x < info.nWidth; ++x) {
            if (pred(PixelOf(info, frame, x, y))) {
                sx += x;
                sy += y;
                ++n;
            }
        }
    }
    if (n == 0) return false;
    *pX = sx / n;
    *pY = sy / n;
    return true;
}

// Ink colours of the faces (anti-aliased strokes of small faces are paler);
// the tile's dark green edge is not face ink.
bool IsBlueInk(const Px& p) {
    return p.a > 200 && p.b > p.r + 40 && p.b > p.g + 20;
}
bool IsRedInk(const Px& p) {
    return p.a > 200 && p.r > p.g + 90 && p.r > p.b + 90;
}
bool IsGreenInk(const Px& p) {
    return p.a > 200 && p.g > 110 && p.g > p.r + 50 && p.g > p.b + 30;
}

// Face 0 is 一 (blue) over 萬 (red): where the blue lies from the red tells
// which way the face is turned.
TEST_F(AssetPacks, TileFacesTurnTowardTheirSeats) {
    struct Case {
        const char* name;
        int dx, dy;  // direction from the red glyph to the blue one
    };
    const Case cases[] = {
        {"800_largecard", 0, -1},  {"1024_largecard", 0, -1}, {"1366_largecard", 0, -1},
        {"1600_largecard", 0, -1}, {"800_middle3", 0, -1},    {"1366_middle3", 0, -1},
        {"1600_middle3", 0, -1},   {"800_middle1", 0, 1},     {"1366_middle1", 0, 1},
        {"1600_middle1", 0, 1},    {"800_middle0", 1, 0},     {"1366_middle0", 1, 0},
        {"1600_middle0", 1, 0},    {"800_middle2", -1, 0},    {"1366_middle2", -1, 0},
        {"1600_middle2", -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageInfo info = Image(c.name);
        ASSERT_EQ(info.pPicture->wFrameCount, 48);
        double bx = 0, by = 0, rx = 0, ry = 0;
        ASSERT_TRUE(Centroid(info, 0, IsBlueInk, &bx, &by));
        ASSERT_TRUE(Centroid(info, 0, IsRedInk, &rx, &ry));
        const double dx = bx - rx, dy = by - ry;
        if (c.dy) {
            EXPECT_GT(dy * c.dy, 3.0);
            EXPECT_LT(std::abs(dx), 3.0);
        } else {
            EXPECT_GT(dx * c.dx, 3.0);
            EXPECT_LT(std::abs(dy), 3.0);
        }
        // 中 is red, 发 green, and the back (frame 47) has no face ink.
        double x = 0, y = 0;
        EXPECT_TRUE(Centroid(info, 31, IsRedInk, &x, &y));
        EXPECT_FALSE(Centroid(info, 31, IsGreenInk, &x, &y));
        EXPECT_TRUE(Centroid(info, 32, IsGreenInk, &x, &y));
        EXPECT_FALSE(Centroid(info, 47, IsRedInk, &x, &y));
        EXPECT_FALSE(Centroid(info, 47, IsBlueInk, &x, &y));
    }
}

bool SameFrame(const ImageInfo& info, int a, int b) {
    for (int y = 0; y < info.nHeight; ++y) {
        for (int x = 0; x < info.nWidth; ++x) {
            const Px p = PixelOf(info, a, x, y), q = PixelOf(info, b, x, y);
            if (p.a != q.a || (p.a && (p.r != q.r || p.g != q.g || p.b != q.b))) return false;
        }
    }
    return true;
}

int64_t AlphaSum(const ImageInfo& info, int frame) {
    int64_t sum = 0;
    for (int y = 0; y < info.nHeight; ++y)
        for (int x = 0; x < info.nWidth; ++x) sum += PixelOf(info, frame, x, y).a;
    return sum;
}

TEST_F(AssetPacks, PlayOnceAnimationsEndOnTheirSettledFrame) {
    // The match banners hold the whole banner at their end; the wild-tile glow
    // ends faint rather than leaving a bright overlay behind.
    for (const char* name : {"animation_MatchBegin", "animation_MatchEnd"}) {
        SCOPED_TRACE(name);
        const ImageInfo info = Image(name);
        const int n = info.pPicture->wFrameCount;
        EXPECT_TRUE(SameFrame(info, n - 1, n - 2));
        EXPECT_GT(AlphaSum(info, n - 1), AlphaSum(info, 0));
    }
    for (const char* name : {"800_caishen", "1024_caishen", "1366_caishen", "1600_caishen"}) {
        SCOPED_TRACE(name);
        const ImageInfo info = Image(name);
        const int n = info.pPicture->wFrameCount;
        EXPECT_LT(AlphaSum(info, n - 1) * 2, AlphaSum(info, 0));
    }
}

// The readings of the open points of the image tables.
TEST_F(AssetPacks, ThePacksAndFramesFollowTheRulings) {
    std::map<std::string, std::string> packOf;  // GBK file name -> pack alias
    for (const AssetPack& pack : m_list.packs) {
        std::vector<VtrListEntry> listed;
        std::string error;
        ASSERT_TRUE(
            ListVtrPack(Utf8ToGbk(PackDiskPath(MJ_ASSET_PROGRAM_DIR, pack)).c_str(), &listed, &error));
        for (const VtrListEntry& e : listed) packOf[e.strName] = pack.strAlias;
    }
    for (const auto& [name, pack] : packOf) {
        SCOPED_TRACE(GbkToUtf8(name));
        if (name.rfind("vtfs", 0) == 0) {
            EXPECT_EQ(pack, "vtfaces");
        } else if (name.rfind("vtf", 0) == 0) {
            EXPECT_EQ(pack, "vtface");
        }
    }
    EXPECT_EQ(packOf["ScrollBar_VertBack.pps"], "frame");
    EXPECT_EQ(packOf["系统信息框模板.pps"], "frame");
    EXPECT_EQ(packOf["1366_largecard.pps"], "common");
    EXPECT_EQ(packOf["btn_Hu_big.pps"], "common");
    EXPECT_EQ(packOf["bit_Result_BK.pps"], "gameresult");
    EXPECT_EQ(packOf["聊天泡泡背景.pps"], "chat");
    EXPECT_EQ(packOf["表情索引.txt"], "chat");
    // The voice packs hold voices only.
    for (const char* alias : {"female_auto", "male_auto", "female_chat", "male_chat"}) {
        for (const auto& [name, pack] : packOf) {
            if (pack == alias) {
                EXPECT_EQ(name.substr(name.size() - 4), ".ogg") << GbkToUtf8(name);
            }
        }
    }
    // The chat bubble's unused frame 2 repeats frame 0; the replay bar's frame
    // 1 is the fill, brighter than its track; the rank badge has a frame per level.
    const ImageInfo bubble = Image("聊天泡泡背景");
    ASSERT_EQ(bubble.pPicture->wFrameCount, 5);
    EXPECT_TRUE(SameFrame(bubble, 2, 0));
    EXPECT_FALSE(SameFrame(bubble, 1, 0));
    const ImageInfo bar = Image("Rep_Rrogressbar");
    EXPECT_GT(MeanLuminance(bar, 1), MeanLuminance(bar, 0) + 40.0);
    EXPECT_EQ(Image("bit_Duan").pPicture->wFrameCount, 20);
    for (const char* generic : {"wa1_deal02", "wa2_deal13", "wa3_deal02"})
        EXPECT_EQ(Image(generic).pPicture, nullptr);
}

// Relative luminance of an sRGB colour and the contrast ratio of two.
double RelativeLuminance(int r, int g, int b) {
    auto lin = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The title bar draws the left ornament at its left edge and the game icon at
// x 10 (the game's name after it), and the right ornament with its right edge
// on the window's, where the six buttons stand from 4 pixels before the edge
// leftward, the shop button (the last) 18 pixels further left than touching
// its neighbours: the ornaments are clear of all of them.
TEST_F(AssetPacks, TheTitleBarOrnamentsLeaveTheIconTheNameAndTheButtonsClear) {
    const ImageInfo left = Image("FramePatternLeft");
    const ImageInfo right = Image("FramePatternRight");
    ASSERT_NE(left.pPicture, nullptr);
    ASSERT_NE(right.pPicture, nullptr);
    int buttons = 4 + 18;
    for (const char* name :
         {"btnFrameClose", "btnFrameFit", "btnFrameMin", "btnHelp2", "btnSet2", "btnShop2"})
        buttons += Image(name).nWidth;
    struct Case {
        const char* what;
        const ImageInfo& image;
        int clearFrom, clearTo;  // columns that must be clear
    } cases[] = {
        {"left of the icon", left, 10, left.nWidth},
        {"left of the buttons", right, right.nWidth - buttons, right.nWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int drawn = 0, inTheWay = 0;
        for (int y = 0; y < c.image.nHeight; ++y) {
            for (int x = 0; x < c.image.nWidth; ++x) {
                const bool opaque = PixelOf(c.image, 0, x, y).a > 0;
                (x >= c.clearFrom && x < c.clearTo ? inTheWay : drawn) += opaque ? 1 : 0;
            }
        }
        EXPECT_GT(drawn, 20) << "an ornament is drawn";
        EXPECT_EQ(inTheWay, 0);
    }
}

// The turn counter's digits stand centred on the clock (one pixel right of
// its middle), up to three of them: the face is plain there in every frame,
// no hub, ring or pointer between or over the digits.
TEST_F(AssetPacks, TheClockFaceIsPlainWhereTheCounterStands) {
    const ImageInfo clock = Image("clock_hand_big");
    const ImageInfo digits = Image("digit_Clock_big");
    ASSERT_NE(clock.pPicture, nullptr);
    ASSERT_NE(digits.pPicture, nullptr);
    const int w = 3 * digits.nWidth, h = digits.nHeight;
    const int x0 = clock.nWidth / 2 + 1 - w / 2, y0 = clock.nHeight / 2 - h / 2;
    for (int f = 0; f < 8; ++f) {
        SCOPED_TRACE(f);
        double lo = 1.0, hi = 0.0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                const Px p = PixelOf(clock, f, x, y);
                const double l = RelativeLuminance(p.r, p.g, p.b);
                lo = std::min(lo, l);
                hi = std::max(hi, l);
            }
        }
        EXPECT_LT(Contrast(hi, lo), 1.5) << "a mark under the digits";
    }
}

// The bubble's text (colour 0x1cffb, a golden yellow) is drawn into a 155 x
// 75 box centred on the 187 x 140 canvas, the picture centred there too
// (10 pixels higher for the top and right seats): the bubble's body lies
// under the box and 4 pixels around it, and reads against that colour
// (4.5:1, the usual floor for small text).
TEST_F(AssetPacks, TheChatBubblesTextColourReadsOnItsPicture) {
    const ImageInfo bubble = Image("聊天泡泡背景");
    ASSERT_NE(bubble.pPicture, nullptr);
    const double text = RelativeLuminance(0xfb, 0xcf, 0x01);
    struct Case {
        int frame, lift;
    } cases[] = {{0, 0}, {1, -10}, {3, 0}, {4, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        const int px = (187 - bubble.nWidth) / 2, py = (140 - bubble.nHeight) / 2 + c.lift;
        double worst = 100.0;
        int bare = 0;
        for (int y = (140 - 75) / 2 - 4; y < (140 + 75) / 2 + 4; ++y) {
            for (int x = (187 - 155) / 2 - 4; x < (187 + 155) / 2 + 4; ++x) {
                const bool inside =
                    x - px >= 0 && y - py >= 0 && x - px < bubble.nWidth && y - py < bubble.nHeight;
                const Px p = inside ? PixelOf(bubble, c.frame, x - px, y - py) : Px{0, 0, 0, 0};
                if (p.a < 128) {
                    ++bare;
                    continue;
                }
                worst = std::min(worst, Contrast(text, RelativeLuminance(p.r, p.g, p.b)));
            }
        }
        EXPECT_EQ(bare, 0) << "pixels around the text off the bubble";
        EXPECT_GE(worst, 4.5);
    }
}

TEST_F(AssetPacks, TheEmoticonIndexListsThePanelInOrder) {
    DWORD size = 0;
    const BYTE* data = m_reader.Resources().GetDataByName("表情索引.txt", &size);
    ASSERT_NE(data, nullptr);
    const std::string text(reinterpret_cast<const char*>(data), size);
    EXPECT_EQ(text.rfind("嗯哈=1|白眼=2|坏笑=3|", 0), 0u);
    const std::string last = "|咒骂=76|猪头=77";
    ASSERT_GT(text.size(), last.size());
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    int entries = 0;
    size_t at = 0;
    while (at <= text.size()) {
        const size_t bar = text.find('|', at);
        const std::string entry = text.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        const std::string name = entry.substr(0, entry.find('='));
        ++entries;
        EXPECT_NE(m_reader.Image("vtf" + name).pPicture, nullptr) << GbkToUtf8(name);
        EXPECT_NE(m_reader.Image("vtfs" + name).pPicture, nullptr) << GbkToUtf8(name);
        if (bar == std::string::npos) break;
        at = bar + 1;
    }
    EXPECT_EQ(entries, 77);
}

}  // namespace
