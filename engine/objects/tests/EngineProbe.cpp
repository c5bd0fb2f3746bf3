// Opens an engine window under the real window system with a scene of
// pictures (opaque, alpha, rotated, smoothly scaled, colour-keyed) and a text
// object on a filled background, runs the engine until the scene is drawn and
// presented, writes the paint module's finished frame to the file named by
// argv[2] (width x height 32-bit pixels) and then creates the file argv[3].
// It ends when that file is removed again.
//
// usage: engine_window_probe <display> <frame file> <ready file>
#include <cmath>
#include <vector>

#include "engine/core/ResourceModule.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/Scene.h"
#include "engine/objects/tests/EngineProbe.h"
#include "platform/win/Window.h"
#include "testsupport/ImageFixtures.h"
#include "testsupport/ProbeWindow.h"

namespace {

fixtures::Bytes Panel() {  // 48 x 36; the top-left pixel is blue 0, green 0, red 200
    fixtures::Bytes bgr;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x)
            bgr.insert(bgr.end(), {static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 7),
                                   static_cast<uint8_t>(200 - x - y)});
    return fixtures::MakeBmp24(48, 36, bgr);
}

fixtures::Bytes Ball() {  // 40 x 40 PNG with alpha: a disc with a soft rim
    fixtures::Bytes rgba;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const double d = std::hypot(x - 19.5, y - 19.5);
            const int a = d < 14 ? 255 : d > 20 ? 0 : static_cast<int>(255 * (20 - d) / 6);
            rgba.insert(rgba.end(), {static_cast<uint8_t>(x * 6), static_cast<uint8_t>(y * 6), 0xF0,
                                     static_cast<uint8_t>(a)});
        }
    return fixtures::MakePng(40, 40, 6, rgba);
}

fixtures::Bytes Tile() {  // 30 x 20 GIF, index 0 transparent
    fixtures::GifFrame f;
    f.w = 30;
    f.h = 20;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x)
            f.idx.push_back(static_cast<uint8_t>(((x / 5 + y / 5) % 2) ? 40 + x : 0));
    f.trans = 0;
    return fixtures::MakeGif(30, 20, fixtures::RampPalette(), 0, {f});
}

void Place(Scene* scene, const char* name, int x, int y, int w, int h, double angle, double opacity,
           DWORD flags) {
    ImageInfo info;
    scene->GetImageInfo(&info, name, 0);
    BaseObject* obj = scene->CreatePictureObject(&info);
    if (!obj) return;
    obj->SetPos(x, y);
    obj->Resize(w, h);
    obj->SetAngle(angle);
    obj->SetOpacity(opacity);
    obj->AddFlags(flags);
    obj->Show();
    obj->Refresh();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    mjtest::CProbeWnd wnd;
    const RECT rc{kProbeX, kProbeY, kProbeX + kProbeW, kProbeY + kProbeH};
    if (!wnd.Open("engine probe", rc)) return 3;
    auto* res = new ResourceModule();
    NameKey key;
    const fixtures::Bytes panel = Panel(), ball = Ball(), tile = Tile();
    res->AddMemory(&key, "panel.bmp", panel.data(), static_cast<DWORD>(panel.size()));
    res->AddMemory(&key, "ball.png", ball.data(), static_cast<DWORD>(ball.size()));
    res->AddMemory(&key, "tile.gif", tile.data(), static_cast<DWORD>(tile.size()));
    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    scene->FillBackground(kProbeBackground);
    Place(scene, "panel", kProbePanelX + 24, kProbePanelY + 18, 48, 36, 0.0, 1.0, 0);
    Place(scene, "ball", 120, 70, 40, 40, 30.0, 1.0, 0);
    Place(scene, "ball", 200, 120, 80, 64, 0.0, 0.6, OF_SMOOTH_SCALE);
    Place(scene, "tile", 80, 170, 45, 30, 45.0, 1.0, 0);
    Place(scene, "ball", 260, 200, 40, 40, -20.0, 1.0, OF_SMOOTH_ROTATE);
    if (TextObject* text = scene->CreateTextObject(200, 32, kTextObjectKey)) {
        text->SetTextColor(0x00FFFF, 1.0);
        text->SetTextFont(18, 700, nullptr);
        text->DrawText(4, 4, "Vantorel 你好");
        text->SetPos(160, 24);
        text->Show();
        text->Refresh();
    }
    scene->RedrawAll();

    return mjtest::RunProbeWindow(
        wnd, [] { return static_cast<size_t>(kProbeW) * kProbeH; }, argv[2], argv[3]);
}
