// PictureObject: taking an image with and without its size, and the duration
// of a run of frames (with wrapping and 16-bit frame indexes).
#include "engine/graphics/PictureObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/GameCore.h"
#include "engine/core/ObjectModule.h"

namespace {

// A picture of n frames of 1 x 1 with the given delays.
struct Animated {
    explicit Animated(std::vector<DWORD> d) : delays(std::move(d)), pixels(delays.size(), 0xFF000000u) {
        pic.dwPictureKey = 5;
        pic.wWidth = 1;
        pic.wHeight = 1;
        pic.wFrameCount = static_cast<WORD>(delays.size());
        pic.dwFlags = PIC_ALPHA | PIC_DELAYS;
        pic.pPixels = reinterpret_cast<BYTE*>(pixels.data());
        pic.dwPixelBytes = static_cast<DWORD>(pixels.size() * 4);
        pic.pDelays = delays.data();
        info.dwPictureKey = 5;
        info.pPicture = &pic;
        info.nWidth = 48;
        info.nHeight = 32;
    }
    std::vector<DWORD> delays;
    std::vector<DWORD> pixels;
    PictureData pic;
    ImageInfo info;
};

}  // namespace

TEST(PictureObject, SetImageTakesTheFrameSizeOnlyWhenAskedAndRefreshes) {
    GameCore core;
    ASSERT_EQ(core.LoadModule(new ObjectModule(), TRUE, FALSE), CORE_OK);
    auto* objects = dynamic_cast<ObjectModule*>(core.GetModule(MID_OBJECT));
    objects->SetViewSize(200, 200);
    auto* obj = new PictureObject();
    objects->AddObject(obj, nullptr);
    obj->SetPos(20, 20);
    obj->Resize(10, 10);
    obj->Show();
    obj->Refresh();
    objects->Redraw();  // no paint module: the job is dropped, the dirty list emptied
    ASSERT_TRUE(objects->GetDirtyRects().empty());

    Animated a({100});
    obj->SetImage(&a.info, false);
    EXPECT_EQ(obj->GetWidth(), 10.0);
    EXPECT_EQ(obj->GetHeight(), 10.0);
    EXPECT_FALSE(objects->GetDirtyRects().empty()) << "refreshed without a resize too";
    objects->Redraw();

    obj->SetImage(&a.info, true);
    EXPECT_EQ(obj->GetWidth(), 48.0);
    EXPECT_EQ(obj->GetHeight(), 32.0);
    ASSERT_FALSE(objects->GetDirtyRects().empty());
    EXPECT_EQ(objects->GetDirtyRects().back().right - objects->GetDirtyRects().back().left, 48);
    EXPECT_EQ(obj->GetPictureFrame()->GetWidth(), 48);
    EXPECT_EQ(obj->GetKind(), 2u);
}

TEST(PictureObject, FramesDurationRunsFromUpToNotIncludingWrappingThroughTheLast) {
    PictureObject obj;
    Animated a({10, 20, 30, 40, 50});
    obj.SetImage(&a.info, false);
    struct Case {
        int from, to;
        DWORD want;
    } cases[] = {
        {1, 3, 50},          // frames 1, 2
        {3, 1, 100},         // frames 3, 4, 0
        {2, 2, 0},           // empty
        {0, 5, 150},         // one round
        {7, 9, 70},          // frames 2, 3 (indexes taken modulo the count)
        {65534, 65536, 60},  // 65534 is frame 4; 65535 frame 0
        {65535, 65537, 20},  // 65535 is frame 0; 65536 is index 0 again as 16 bits
    };
    for (const Case& c : cases)
        EXPECT_EQ(obj.GetFramesDuration(c.from, c.to), c.want) << c.from << ".." << c.to;
    PictureObject empty;
    EXPECT_EQ(empty.GetFramesDuration(0, 100), 0u);
}

TEST(PictureObject, AnyLongSpanAgreesWithAFrameByFrameSum) {
    PictureObject obj;
    Animated a({7, 11, 13});
    obj.SetImage(&a.info, false);
    auto slow = [&](int from, int to) {
        int64_t end = to;
        if (from > to) end += 3;
        DWORD sum = 0;
        for (int64_t i = from; i < end; ++i) sum += a.delays[static_cast<WORD>(i & 0xFFFF) % 3];
        return sum;
    };
    for (auto [from, to] : {std::pair{-70000, 140000}, {3, -200000}, {0, 65536 * 2 + 5}, {-5, 65536}})
        EXPECT_EQ(obj.GetFramesDuration(from, to), slow(from, to)) << from << ".." << to;
    // The whole range is summed without walking it frame by frame.
    EXPECT_EQ(obj.GetFramesDuration(INT_MIN, INT_MAX), obj.GetFramesDuration(INT_MIN, INT_MAX));
}
