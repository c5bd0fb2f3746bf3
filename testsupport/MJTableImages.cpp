/*
 * Describes the table's pictures by name, size and frame count, one function per group, and holds
 * no pixels; BuildFixturePack turns a list into a pack. Each call builds a new vector. Order
 * counts as well as content: CTableHost::FrameColor derives a picture's colour from its index, so
 * an entry put in the middle changes the colours of those after it.
 */
#include "testsupport/MJTableImages.h"

#include <cstdio>

namespace mjtest {

namespace {

FixtureImage Img(const std::string& strName, int w, int h, int nFrames = 1) {
    FixtureImage image;
    image.strName = strName;
    image.nWidth = w;
    image.nHeight = h;
    image.nFrames = nFrames;
    return image;
}

// The format must take exactly one int; "dice%d_00" with 3 gives dice3_00. Names are cut at 63
// characters, the buffer less its terminator.
std::string Numbered(const char* pszFormat, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pszFormat, n);
    return name;
}

}  // namespace

std::vector<FixtureImage> TableViewImages() {
    std::vector<FixtureImage> v = {
        Img("clock_hand_big", 100, 99, 8),
        Img("digit_Clock_big", 20, 30, 10),
        Img("btn_StartGame", 110, 40, 4),
        Img("btn_AskCardView", 80, 30, 4),
        Img("btn_Guo_big", 60, 43, 4),
        Img("btn_Hu_big", 60, 43, 4),
        Img("btn_Gang_big", 60, 43, 4),
        Img("btn_Peng_big", 60, 43, 4),
        Img("btn_Chi_big", 60, 43, 4),
        Img("btn_Xiao_big", 60, 43, 4),
        Img("btn_AutoPlay", 40, 40, 4),
        Img("btn_Volume", 40, 40, 4),
        Img("btn_Sort", 40, 40, 4),
        Img("btn_HideSkill", 20, 40, 4),
        Img("btn_ShowSkill", 20, 40, 4),
        Img("btn_VolumeOn", 40, 30, 4),
        Img("btn_VolumeOff", 40, 30, 4),
        Img("bit_skillbk", 190, 50),
        Img("bit_volumebk", 220, 290),
        Img("slider_bk", 20, 150),
        Img("slider_bar", 24, 12),
        Img("slider_fill", 20, 150),
        Img("bit_slogan", 300, 40),
        Img("bit_SortHand", 120, 40),
        Img("bit_particular", 100, 20),
        Img("bit_hu", 100, 60),
        Img("arrow_ani2", 20, 24, 4),
        Img("waitsolo", 260, 60, 4),
        Img("gameinfo_bk_small", 120, 50),
        Img("gameinfo_bk_big", 150, 90),
        Img("info_deposite_small", 60, 20),
        Img("info_deposite_big", 70, 24),
        Img("info_joker_small", 40, 20),
        Img("info_joker_big", 48, 24),
        Img("digit_basesdeposit_small", 10, 16, 10),
        Img("digit_basesdeposit_big", 12, 20, 10),
        Img("deposit_liang_small", 16, 16),
        Img("deposit_liang_big", 20, 20),
    };
    // The 38 entries above put dice1_00 at index 38, dice1_01 at 39 and dice6_01 at 49; the four
    // caishen pictures follow from 50.
    for (int d = 1; d <= 6; ++d) {
        v.push_back(Img(Numbered("dice%d_00", d), 40, 40));
        v.push_back(Img(Numbered("dice%d_01", d), 40, 40));
    }
    for (const char* pszClass : {"800", "1024", "1366", "1600"})
        v.push_back(Img(std::string(pszClass) + "_caishen", 70, 100, 4));
    return v;
}

// Indexes start again at 0 in each list, so PlayerBoardSmall and clock_hand_big get the same
// colour for the same frame, and colour alone does not tell them apart.
std::vector<FixtureImage> PlayerBoardImages() {
    return {
        Img("PlayerBoardSmall", 260, 40, 3),
        Img("animation_AutoPlay", 24, 24),
        Img("animation_Offline", 24, 24),
        Img("animation_Ready", 80, 40),
        Img("animation_autoplaying", 200, 60, 4),
        Img("banker_dice", 20, 20, 6),
        Img("flag_hua", 20, 20),
        Img("digit_flower", 8, 12, 10),
        Img("bit_Duan", 40, 20, 20),
    };
}

// FindFixture compares names byte for byte, so the encoding of these literals must agree with that
// of the name asked for.
std::vector<FixtureImage> VariantViewImages() {
    return {
        Img("杠牌动画", 300, 150, 4),
        Img("碰牌动画", 300, 150, 4),
        Img("Btn_Suo", 60, 43, 4),
        Img("语音", 50, 30, 4),
        Img("语音框新", 200, 250),
        Img("X", 16, 16, 4),
        Img("杠牌", 80, 36, 4),
        Img("不杠", 80, 36, 4),
        Img("低保", 50, 30, 4),
        Img("NotHuHaveRiff", 300, 40),
        Img("bit_gamesetboard", 446, 230),
        Img("复选框", 16, 16, 2),
        Img("btn_我要领取", 90, 30, 4),
        Img("btn_暂不领取", 90, 30, 4),
        Img("分享按钮", 70, 26, 4),
    };
}

std::vector<FixtureImage> TileImages() {
    std::vector<FixtureImage> v;
    const struct {
        const char* pszClass;
        int nLargeW, nLargeH;
        int nSideTopW, nSideTopH, nSideW, nSideH;
    } kClasses[] = {
        {"800", 50, 72, 26, 29, 20, 42},
        {"1024", 54, 78, 32, 36, 24, 52},
        {"1366", 58, 86, 36, 43, 26, 60},
        {"1600", 64, 94, 42, 49, 30, 70},
    };
    // Sides 0 and 2 share one size and side 1 has the other: class 800 gives 20 x 42 for side0 and
    // side2, 26 x 29 for side1.
    for (const auto& c : kClasses) {
        const std::string cls = c.pszClass;
        v.push_back(Img(cls + "_largecard", c.nLargeW, c.nLargeH, 48));
        v.push_back(Img(cls + "_side0", c.nSideW, c.nSideH));
        v.push_back(Img(cls + "_side1", c.nSideTopW, c.nSideTopH));
        v.push_back(Img(cls + "_side2", c.nSideW, c.nSideH));
    }
    // Lying faces: 1024 uses the 1366 class.
    const struct {
        const char* pszClass;
        int w13, h13, w02, h02;
    } kMiddle[] = {{"800", 26, 38, 36, 30}, {"1366", 32, 46, 44, 36}, {"1600", 36, 54, 50, 42}};
    // The 02 sizes go to middle0 and middle2, the 13 sizes to middle1 and middle3; for 1366 that
    // is 44 x 36 and 32 x 46.
    for (const auto& m : kMiddle) {
        const std::string cls = m.pszClass;
        v.push_back(Img(cls + "_middle0", m.w02, m.h02, 48));
        v.push_back(Img(cls + "_middle1", m.w13, m.h13, 48));
        v.push_back(Img(cls + "_middle2", m.w02, m.h02, 48));
        v.push_back(Img(cls + "_middle3", m.w13, m.h13, 48));
    }
    // The backs repeat the lying faces' sizes of their own class, while the 1366 deal pictures
    // have those of class 800. These are separate literals, so a change to the table above has to
    // be repeated here.
    v.push_back(Img("1366_deal02", 36, 30));
    v.push_back(Img("1366_deal13", 26, 38));
    v.push_back(Img("1366_back02", 44, 36));
    v.push_back(Img("1366_back13", 32, 46));
    v.push_back(Img("1600_back02", 50, 42));
    v.push_back(Img("1600_back13", 36, 54));
    v.push_back(Img("shadow", 62, 20));
    v.push_back(Img("throw_cardbk", 86, 114));
    v.push_back(Img("LaiZi2", 58, 86));
    v.push_back(Img("Riff2", 58, 86));
    return v;
}

std::vector<FixtureImage> ResultWindowImages() {
    return {
        Img("bit_Result_BK", 640, 450), Img("list_title", 586, 24, 3),    Img("list_item01", 331, 28),
        Img("list_itemBK", 586, 28, 5), Img("nextbout_deposit", 130, 20), Img("splite_line", 2, 108),
        Img("icon_hu", 60, 30),         Img("icon_standoff", 60, 30),     Img("btn_ResultClose", 100, 34, 4),
    };
}

std::vector<FixtureImage> ChatImages() {
    return {
        Img("聊天泡泡背景", 187, 140, 5), Img("vtf微笑", 48, 48, 3), Img("vtf大哭", 48, 48, 3),
        Img("vtf胡牌", 48, 48, 3),        Img("vtf鼓掌", 48, 48, 3),
    };
}

// The pointer goes into the caller's vector and is lost when that is destroyed or reallocates, so
// keep the list in a variable: a result from FindFixture(TileImages(), name) dangles once the
// statement ends.
const FixtureImage* FindFixture(const std::vector<FixtureImage>& images, const std::string& strName) {
    for (const FixtureImage& image : images)
        if (image.strName == strName) return &image;
    return nullptr;
}

}  // namespace mjtest
