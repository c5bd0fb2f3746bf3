// The frame drawn through the whole path (scene, object module, paint module,
// window) against the same pictures blitted directly.
#include <algorithm>

#include "engine/controls/Button.h"
#include "engine/graphics/Blitter.h"
#include "engine/graphics/GdiPaintModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/SplitterBar.h"
#include "testsupport/GameFrameTestSupport.h"

using namespace frametest;

namespace {

constexpr int kW = 1024;
constexpr int kH = 768;

class CPixelChildFrame : public CGameFrame {
public:
    void CreateChildren() override {
        SetSubSystem(new CRectPanels());
        pGame = new CRectGame();
        SetMainGame(pGame);
    }
    CRectGame* pGame = nullptr;
};

struct Target {
    explicit Target(int w, int h)
        : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h), 0) {}
    BlitTarget Blit() {
        BlitTarget t;
        t.pPixels = reinterpret_cast<BYTE*>(pixels.data());
        t.nWidth = width;
        t.nHeight = height;
        return t;
    }
    DWORD At(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
    int width, height;
    std::vector<DWORD> pixels;
};

// As the paint module draws into its background.
void BlitBackground(Target& t, const ImageInfo& info, int x, int y, int w, int h) {
    BlitTarget bt = t.Blit();
    BlitGeometry g;
    g.nCenterX = x + w / 2;
    g.nCenterY = y + h / 2;
    g.nWidth = w;
    g.nHeight = h;
    BlitPicture(bt, g, *info.pPicture, info.nSrcX, info.nSrcY + info.nFrame * info.pPicture->wHeight,
                info.nWidth, info.nHeight, 1.0, info.dwBlendColor);
}

// As a canvas draws a picture at a corner (TextObject::DrawImage).
void BlitAtCorner(Target& t, const ImageInfo& info, int x, int y, int w, int h) {
    BlitTarget bt = t.Blit();
    BlitGeometry g;
    g.nCenterX = x + (w + 1) / 2;
    g.nCenterY = y + (h + 1) / 2;
    g.nWidth = w;
    g.nHeight = h;
    BlitPicture(bt, g, *info.pPicture, info.nSrcX, info.nSrcY, info.nWidth, info.nHeight, 1.0,
                info.dwBlendColor);
}

// An object of the scene as the paint module draws it: its picture at its geometry.
void BlitObject(Target& t, BaseObject* obj, const ImageInfo& info) {
    BlitTarget bt = t.Blit();
    BlitGeometry g;
    g.nCenterX = g.nX = static_cast<int>(obj->GetX());
    g.nCenterY = g.nY = static_cast<int>(obj->GetY());
    g.nWidth = static_cast<int>(obj->GetWidth());
    g.nHeight = static_cast<int>(obj->GetHeight());
    g.dwFlags = obj->GetFlags();
    BlitPicture(bt, g, *info.pPicture, info.nSrcX, info.nSrcY + info.nFrame * info.pPicture->wHeight,
                info.nWidth, info.nHeight, obj->GetOpacity(), info.dwBlendColor);
}

}  // namespace

TEST_F(GameFrameTest, TheFrameThroughTheWholePathEqualsTheSamePicturesBlittedDirectly) {
    SetWorkArea(kW, kH);
    auto* frame = Start<CPixelChildFrame>(Resources(FrameImages()));
    ASSERT_TRUE(frame);
    Run(40);
    auto image = [&](const char* name) {
        ImageInfo info;
        frame->GetImageInfo(&info, name, 0);
        EXPECT_TRUE(info.pPicture) << name;
        return info;
    };

    // The title bar's canvas: Frame_Top tiled, then the three patterns.
    TextObject* bar = frame->GetTopBar();
    ASSERT_TRUE(bar);
    Target barWant(kW, 28);
    const ImageInfo top = image("Frame_Top");
    for (int x = 0; x < kW; x += 32) BlitAtCorner(barWant, top, x, 0, 32, 28);
    BlitAtCorner(barWant, image("FramePatternLeft"), 0, 0, 60, 28);
    BlitAtCorner(barWant, image("FramePatternRight"), kW - 60, 0, 60, 28);
    BlitAtCorner(barWant, image("FramePatternMiddle"), kW / 2 - 45, 0, 90, 20);
    const DWORD* barPixels = reinterpret_cast<const DWORD*>(bar->GetPixels());
    ASSERT_EQ(bar->GetFrameWidth(), kW);
    ASSERT_EQ(bar->GetFrameHeight(), 28);
    EXPECT_TRUE(std::equal(barWant.pixels.begin(), barWant.pixels.end(), barPixels)) << "title bar canvas";

    // The window: table felt, halo and corners into the background, then the
    // frame's objects by depth.
    Target want(kW, kH);
    // The felt is drawn at the start and again by every layout: an opaque
    // picture over an opaque one is that picture, so once is the same as twice.
    const ImageInfo felt = image("TablePatten");
    for (int x = 0; x < kW; x += 64)
        for (int y = 0; y < kH; y += 48) BlitBackground(want, felt, x, y, 64, 48);
    RECT g{};
    frame->pGame->GetSceneRect(&g);
    const int gw = g.right - g.left, gh = g.bottom - g.top, s = std::min(gw, gh);
    BlitBackground(want, image("TableHalo"), g.left + gw / 2 - s / 2, g.top + gh / 2 - s / 2, s, s);
    BlitBackground(want, image("TableCornerLT"), g.left, g.top, 20, 20);
    BlitBackground(want, image("TableCornerRT"), g.right - 20, g.top, 20, 20);
    BlitBackground(want, image("TableCornerLB"), g.left, g.bottom - 20, 20, 20);
    BlitBackground(want, image("TableCornerRB"), g.right - 20, g.bottom - 20, 20, 20);

    std::vector<BaseObject*> objects;
    CSplitterBar* split = frame->GetSplitter();
    objects.push_back(split->GetBody());
    objects.push_back(split->GetArrow());
    for (BaseObject* o : std::initializer_list<BaseObject*>{frame->GetLeftStrip(), frame->GetRightStrip(),
                                                            frame->GetBottomStrip(), bar, frame->GetTitle()})
        objects.push_back(o);
    for (Button* b : {frame->GetCloseButton(), frame->GetFitButton(), frame->GetMinButton(),
                      frame->GetHelpButton(), frame->GetSettingsButton(), frame->GetShopButton()})
        objects.push_back(b->GetBody());
    std::stable_sort(objects.begin(), objects.end(),
                     [](BaseObject* a, BaseObject* b) { return a->GetZ() < b->GetZ(); });
    for (BaseObject* o : objects) {
        ImageInfo info;
        if (o->GetKind() == kTextObjectKind)
            static_cast<TextObject*>(o)->GetImageInfo(&info);
        else
            static_cast<PictureObject*>(o)->GetImageInfo(&info);
        ASSERT_TRUE(info.pPicture);
        BlitObject(want, o, info);
    }

    auto* paint = dynamic_cast<GdiPaintModule*>(m_wnd->GetGameCore()->GetModule(MID_PAINT));
    ASSERT_TRUE(paint);
    const DWORD* out = paint->GetOutputPixels();
    ASSERT_TRUE(out);
    size_t differ = 0;
    for (size_t i = 0; i < want.pixels.size(); ++i)
        differ += (out[i] & 0xFFFFFFu) != (want.pixels[i] & 0xFFFFFFu);
    EXPECT_EQ(differ, 0u) << "pixels that differ from the direct blits";
    // Probes: the felt left of the table, a strip, the bar, a button, the splitter.
    // The felt shows its own picture's pixel however often it was laid.
    const DWORD* feltPixels = reinterpret_cast<const DWORD*>(felt.pPicture->pPixels);
    const size_t feltAt = static_cast<size_t>(felt.nSrcY + 500 % 48) * felt.pPicture->wWidth +
                          static_cast<size_t>(felt.nSrcX + 10);
    EXPECT_EQ(out[static_cast<size_t>(500) * kW + 10] & 0xFFFFFFu, feltPixels[feltAt] & 0xFFFFFFu);
    EXPECT_EQ(out[static_cast<size_t>(500) * kW + 1] & 0xFFFFFFu, want.At(1, 500) & 0xFFFFFFu);
    EXPECT_NE(want.At(1, 500) & 0xFFFFFFu, want.At(10, 500) & 0xFFFFFFu);  // strip over felt
}
