// Opens an engine window under the real window system with the safe box
// (balance 51000), its withdraw dialog with the drop list of two recent
// amounts open, and the protection keypad with three digits typed; runs the
// engine until the scene is drawn and presented, writes the composed frame
// to argv[2] and creates argv[3]; ends when that file is removed again.
//
// usage: safebox_window_probe <display> <frame file> <ready file>
#include "framework/panels/tests/SafeBoxProbe.h"

#include <functional>
#include <string>

#include "engine/core/ResourceModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PpsFormat.h"
#include "engine/objects/Scene.h"
#include "framework/panels/ComboInputBox.h"
#include "framework/panels/NumKeyPadDlg.h"
#include "framework/panels/SafeBoxDialogs.h"
#include "framework/panels/tests/SidePanelsTestSupport.h"
#include "testsupport/ProbeWindow.h"

namespace {

void Put(BYTE* p, unsigned colorref, BYTE alpha) {
    p[0] = static_cast<BYTE>(colorref >> 16);
    p[1] = static_cast<BYTE>(colorref >> 8);
    p[2] = static_cast<BYTE>(colorref);
    p[3] = alpha;
}

// A picture of frames w x h (one frame a row) registered as "<name>.pps".
void Add(ResourceModule* res, const char* name, int w, int h, int frames,
         const std::function<void(int, int, int, BYTE*)>& pixel) {
    PictureData pic;
    pic.dwPictureKey = 1;
    pic.wWidth = static_cast<WORD>(w);
    pic.wHeight = static_cast<WORD>(h);
    pic.wFrameCount = static_cast<WORD>(frames);
    pic.dwFlags = PIC_ALPHA;
    pic.nFramesPerRow = 1;
    pic.dwPixelBytes = static_cast<DWORD>(w * h * frames * 4);
    pic.pPixels = new BYTE[pic.dwPixelBytes];
    for (int f = 0; f < frames; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixel(x, y, f,
                      pic.pPixels + ((static_cast<size_t>(f * h + y) * static_cast<size_t>(w)) +
                                     static_cast<size_t>(x)) *
                                        4);
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, 6, &size);
    FreePictureData(&pic);
    if (file == nullptr) return;
    NameKey key;
    const std::string file_name = std::string(name) + ".pps";
    res->AddMemory(&key, file_name.c_str(), file, size);
    delete[] file;
}

void AddPlain(ResourceModule* res, const char* name, int w, int h, unsigned colour) {
    Add(res, name, w, h, 1, [colour](int, int, int, BYTE* p) { Put(p, colour, 255); });
}

// The side panels' application with the game's name.
class CProbeApp : public paneltest::CPanelApp {
public:
    CProbeApp() { m_strGameName = "测试麻将"; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    CProbeApp app;
    app.SetRoom(RoomInfo::kOptSilverRoom, RoomInfo::kTypeMoveSilver);
    CGameFrame frame;
    app.pFrame = &frame;
    mjtest::CProbeWnd wnd;
    const RECT rc{kSafeProbeX, kSafeProbeY, kSafeProbeX + kSafeProbeW, kSafeProbeY + kSafeProbeH};
    if (!wnd.Open("safe box probe", rc)) return 3;
    auto* res = new ResourceModule();
    // The template: a border with a transparent hole for the client area, and a plain centre.
    Add(res, "系统信息框模板", 40, 40, 2, [](int x, int y, int f, BYTE* p) {
        const bool hole = f == 0 && x >= 10 && x < 30 && y >= 24 && y < 34;
        Put(p, f == 0 ? kSkinBorderColor : kSkinCentreColor, hole ? 0 : 255);
    });
    AddPlain(res, "系统通知框_按钮", 70, 24, kKeyColor);
    AddPlain(res, "系统信息框_关闭", 16, 16, 0x2020A0);
    AddPlain(res, "保险箱按钮", 90, 26, kTransferButtonColor);
    AddPlain(res, "保险箱广告", 350, 80, kAdvertColor);
    AddPlain(res, "保险箱框线", 350, 50, 0xB0A070);
    AddPlain(res, "InputBoxBkg", 60, 22, 0xF0F0F0);
    AddPlain(res, "btnQuickChat", 16, 16, 0x20C0F0);

    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    scene->FillBackground(kSafeProbeBackground);

    auto* box = new CSafeBoxDlg();
    scene->AddObject(box);
    box->Create(51000, 1);
    box->SetZ(89900);
    box->SetPos(kSafeBoxX, kSafeBoxY);
    box->Show();
    box->Refresh();

    box->OpenTakeDialog();
    CTakeDepositDlg* take = box->GetTakeDialog();
    if (take == nullptr || take->GetAmountBox() == nullptr) return 8;
    take->SetPos(kTakeX, kTakeY);
    take->Refresh();
    take->GetAmountBox()->AddItem("500");
    take->GetAmountBox()->AddItem("2000");

    auto* pad = new CNumKeyPadDlg();
    scene->AddObject(pad);
    pad->Create(123456789);
    pad->SetMode(2);
    pad->SetZ(89980);
    pad->SetPos(kKeyPadX, kKeyPadY);
    pad->Show();
    pad->Refresh();
    for (int k : {1, 4, 7}) pad->OnDigitKey(k);
    // Last: the list closes when it loses the keyboard focus.
    take->GetAmountBox()->ToggleDropList();
    scene->RedrawAll();

    return mjtest::RunProbeWindow(
        wnd, [] { return static_cast<size_t>(kSafeProbeW) * kSafeProbeH; }, argv[2], argv[3]);
}
