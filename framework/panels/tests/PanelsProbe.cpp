// Opens an engine window under the real window system with the five panel
// controls (popup menu, list scroller, slider, input box, combo input box
// with its list open), runs the engine until the scene is drawn and
// presented, writes the paint module's finished frame to the file named by
// argv[2] (width x height 32-bit pixels) and then creates the file argv[3].
// It ends when that file is removed again.
//
// usage: panels_window_probe <display> <frame file> <ready file>

#include "framework/panels/tests/PanelsProbe.h"
#include "engine/core/ResourceModule.h"
#include "engine/objects/Scene.h"
#include "framework/panels/ComboInputBox.h"
#include "framework/panels/InputBox.h"
#include "framework/panels/ListScroller.h"
#include "framework/panels/PopupMenu.h"
#include "framework/panels/Slider.h"
#include "platform/win/Window.h"
#include "testsupport/ImageFixtures.h"
#include "testsupport/ProbeWindow.h"

namespace {

// A 24-bit picture whose pixel (x, y) is colour(x, y).
template <class F>
fixtures::Bytes Bmp(int w, int h, F colour) {
    fixtures::Bytes bgr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned c = colour(x, y);
            bgr.insert(bgr.end(), {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                   static_cast<uint8_t>(c)});
        }
    return fixtures::MakeBmp24(w, h, bgr);
}

void AddPicture(ResourceModule* res, const char* name, const fixtures::Bytes& file) {
    NameKey key;
    res->AddMemory(&key, name, file.data(), static_cast<DWORD>(file.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    mjtest::CProbeWnd wnd;
    const RECT rc{kProbeX, kProbeY, kProbeX + kProbeW, kProbeY + kProbeH};
    if (!wnd.Open("panels probe", rc)) return 3;
    auto* res = new ResourceModule();
    AddPicture(res, "InputBoxBkg.bmp", Bmp(kFrameW, kFrameH, [](int x, int y) {
                   return kFrameNinths[y / (kFrameH / 3)][x / (kFrameW / 3)];
               }));
    AddPicture(res, "btnQuickChat.bmp", Bmp(16, 16, [](int, int) { return kDropColor; }));
    AddPicture(res, "track.bmp", Bmp(20, 100, [](int, int) { return kTrackColor; }));
    AddPicture(res, "thumb.bmp", Bmp(16, 10, [](int, int) { return kThumbColor; }));
    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    scene->FillBackground(kProbeBackground);

    auto* menu = new CPopupMenu();
    scene->AddObject(menu);
    menu->Create(100, 24, 12, kMenuRowColor);
    for (const char* caption : {"Deposit", "Withdraw", "Close"}) {
        const MsgRecord click{scene->GetId(), 80000900, 0, 0};
        menu->AddItem(caption, &click, 0x000000, 1);
    }
    menu->SetItemBackColors(kMenuRowColor, 0xC0C0FF, 0x8080FF);
    menu->Layout();
    menu->SetPos(kMenuX, kMenuY);
    menu->Show();
    menu->Refresh();

    auto* scroller = new CListScroller();
    scene->AddObject(scroller);
    scroller->Create(scene->GetId(), 12, 120, 1);
    scroller->SetPos(kScrollX, kScrollY);
    scroller->SetScroll(0, 40, 120);
    scroller->Show();
    scroller->Refresh();

    auto* slider = new CSlider();
    scene->AddObject(slider);
    ImageInfo track, thumb;
    scene->GetImageInfo(&track, "track", 0);
    scene->GetImageInfo(&thumb, "thumb", 0);
    slider->Create(&track, &thumb, 1, nullptr, 30, 1);
    slider->SetPos(kSliderX, kSliderY);
    slider->Redraw();
    slider->Show();
    slider->Refresh();

    auto* input = new CInputBox();
    scene->AddObject(input);
    input->SetPos(kInputX, kInputY);
    input->Show();
    input->SetSize(120, 30);
    input->SetMaxLength(8);
    input->AppendText("12345");

    auto* combo = new CComboInputBox();
    scene->AddObject(combo);
    combo->SetPos(kComboX, kComboY);
    combo->Show();
    combo->SetWidth(120);
    combo->SetMaxLength(8);
    combo->AddItem("1000");
    combo->AddItem("5000");
    combo->AppendText("800");
    combo->ToggleDropList();
    scene->RedrawAll();

    return mjtest::RunProbeWindow(
        wnd, [] { return static_cast<size_t>(kProbeW) * kProbeH; }, argv[2], argv[3]);
}
