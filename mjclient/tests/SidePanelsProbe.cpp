// Opens an engine window under the real window system with the mahjong side
// panels of a silver room where silver may move: three rounds on the score
// tab, a chat line, and the silver menu opened by its button. Writes the
// composed frame and the ready file (the skin's "bk grid" colours in hex) and
// ends when that file is removed.
//
// usage: side_panels_probe <display> <frame file> <ready file>
#include <cstdio>
#include <string>

#include "engine/core/ResourceModule.h"
#include "engine/graphics/PictureData.h"
#include "engine/graphics/PpsFormat.h"
#include "engine/objects/Scene.h"
#include "framework/app/RoomInfo.h"
#include "framework/panels/ChatBox.h"
#include "mjclient/MJSubSystem.h"
#include "mjclient/tests/SidePanelsProbe.h"
#include "testsupport/FrameworkRecorders.h"
#include "testsupport/ProbeWindow.h"
#include "testsupport/TempFolder.h"

namespace {

// A picture of the frames' colours (0xRRGGBB), each w x h.
void Add(ResourceModule* res, const char* name, int w, int h, std::initializer_list<unsigned> colours) {
    // The picture gets one frame for each colour in the list, in the order given.
    const std::vector<unsigned> frames(colours);
    PictureData pic;
    pic.dwPictureKey = 1;
    pic.wWidth = static_cast<WORD>(w);
    pic.wHeight = static_cast<WORD>(h);
    pic.wFrameCount = static_cast<WORD>(frames.size());
    pic.dwFlags = PIC_ALPHA;
    // One frame per row stacks the frames vertically, so frame f starts f * w * h pixels into the
    // buffer; the fill loop below relies on this.
    pic.nFramesPerRow = 1;
    // Four bytes a pixel over all frames: the 40 x 10 bar with three colours takes 400 * 3 * 4 =
    // 4800 bytes.
    pic.dwPixelBytes = static_cast<DWORD>(static_cast<size_t>(w * h) * frames.size() * 4);
    pic.pPixels = new BYTE[pic.dwPixelBytes];
    for (size_t f = 0; f < frames.size(); ++f)
        for (size_t i = 0; i < static_cast<size_t>(w * h); ++i) {
            BYTE* p = pic.pPixels + (f * static_cast<size_t>(w * h) + i) * 4;
            // Blue goes first, then green and red: 0x6080A0 is stored as A0 80 60, followed by an
            // opaque alpha.
            p[0] = static_cast<BYTE>(frames[f]);
            p[1] = static_cast<BYTE>(frames[f] >> 8);
            p[2] = static_cast<BYTE>(frames[f] >> 16);
            p[3] = 255;
        }
    DWORD size = 0;
    // The encoded file belongs to this function, which frees it once it has been added under the
    // name plus ".pps"; the raw pixels go with FreePictureData.
    BYTE* file = EncodePps(pic, nullptr, 6, &size);
    NameKey key;
    res->AddMemory(&key, (std::string(name) + ".pps").c_str(), file, size);
    delete[] file;
    FreePictureData(&pic);
}

// The panels' chat lines stay out of the way of the probe's places.
class CProbePanels : public CMJSubSystem {
protected:
    void WriteWelcomeLine() override {}
    void StartNotifyDownload() override {}
};

}  // namespace

// Prepares the settings, room, seats and scores first, then the window and its pictures, and only
// then the panels, which are filled and drawn once before the wait. Exit code 2 means missing
// arguments and 3 a window that did not open; otherwise the result is that of RunProbeWindow.
int main(int argc, char** argv) {
    if (argc < 4) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    mjtest::CTempProgramFolder folder;
    folder.Write("mjtest.ini", "[GAMESET]\r\nAdvertACMaxCount=0\r\n");
    mjtest::CTestFrameApp app;
    app.PutRoom(RoomInfo::kOptSilverRoom, RoomInfo::kTypeMoveSilver);
    // Users 10 to 13 take seats 0 to 3; the own user set below is 10, the one in seat 0.
    for (int s = 0; s < 4; ++s)
        app.PutSeat(s, 10 + static_cast<DWORD>(s), ("玩家" + std::to_string(s)).c_str());
    app.PutMyUser(10, 0);
    for (int r = 1; r <= 3; ++r) {
        // The four entries not listed are zero. Round 3, for example, is 300, -150, 6, -150.
        int d[8] = {r * 100, -r * 50, 2 * r, -2 * r * 25};
        app.AddScoreHistory(d);
    }

    mjtest::CProbeWnd wnd;
    const RECT rc{0, 0, kPanelsScreenW, kPanelsScreenH};
    if (!wnd.Open("side panels probe", rc)) return 3;
    auto* res = new ResourceModule();
    // Colours named by a constant are shared with the screenshot test through the header, so both
    // sides change together; the test probes none of the literal ones.
    Add(res, "bit_SystemBar", 40, 10, {kBarTopColour, kBarMiddleColour, kBarBottomColour});
    Add(res, "btnAdvertTab", 60, 20, {0x2080E0, 0x3090F0, 0x1070D0, 0x808080});
    Add(res, "btnDepositTab", 60, 20, {0x20C060, 0x30D070, 0x10B050, 0x808080});
    Add(res, "bitHistoryTitle", 20, 22, {kHistoryTitleColour});
    Add(res, "jf_line", 2, 12, {kJfLineColour});
    Add(res, "scrBack", 40, 16, {0x909090});
    Add(res, "scrThumb", 30, 16, {0x606060, 0x707070, 0x505050});
    Add(res, "scrLeft", 16, 16, {0x404080, 0x5050A0, 0x303060, 0x808080});
    Add(res, "scrRight", 16, 16, {0x404080, 0x5050A0, 0x303060, 0x808080});
    Add(res, "SystemUserListBar", 240, 22, {kListHeaderColour});
    Add(res, "SystemDivide", 2, 16, {0xA0C0E0});
    Add(res, "UserListBlock", 240, 24, {kListRowColour, 0xE8F0DC, 0xDCE8D0});
    Add(res, "SystemChatBox1", 60, 40, {kChatTopColour});
    Add(res, "SystemChatBox2", 60, 50, {kChatMiddleColour});
    Add(res, "SystemChatBox3", 60, 30, {kChatBottomColour});
    Add(res, "SystemInputBar", 120, 60, {kInputBodyColour});
    Add(res, "InputBarBoxBK", 60, 22, {kInputFrameColour});
    Add(res, "btnQuickChat", 16, 16, {0xF0A020, 0xF8B030, 0xE09010, 0x808080});
    Add(res, "btnSendChat", 40, 20, {0x3070C0, 0x4080D0, 0x2060B0, 0x808080});
    const unsigned tools[] = {0xC04040, 0x40C040, 0x4040C0, 0xC0C040, 0xC040C0};
    const char* toolNames[] = {"btnFace", "kr清屏按钮", "kr截屏按钮", "kr投诉按钮", "kr保险箱按钮"};
    // Frames 0 to 2 of a tool button look alike; only frame 3 is grey.
    for (int i = 0; i < 5; ++i) Add(res, toolNames[i], 20, 18, {tools[i], tools[i], tools[i], 0x808080});
    Add(res, "快速设银图标", 14, 14, {0xD0A000});
    Add(res, "保险箱图标", 14, 14, {0x8050A0});

    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    scene->FillBackground(kPanelsViewBack);
    scene->SetIntProperty(50007, 25);
    scene->SetIntProperty(50008, 22);
    scene->SetIntProperty(50009, 26);
    scene->SetIntProperty(50010, 70);
    scene->SetIntProperty(50011, 16);
    const char* scroller[] = {"scrBack", "scrThumb", "", "scrLeft", "scrRight"};
    // The names fill properties 27 to 31 in array order, so 27 gets "scrBack" and 31 "scrRight";
    // reordering the array would move a picture to another property.
    for (int i = 0; i < 5; ++i) scene->SetStringProperty(27 + i, scroller[i]);

    auto* panels = new CProbePanels();
    panels->SetName(kSubSystemName);
    scene->AddObject(panels);
    const RECT area{kPanelsLeft, 0, kPanelsRight, kPanelsScreenH};
    panels->SetSceneRect(&area);
    // Without a chat box of this name and type the line is left out and the probe carries on.
    if (auto* chat = dynamic_cast<CChatBox*>(panels->FindObjectByName(kChatBoxName)))
        chat->AddText("欢迎来到麻将桌");
    panels->OnSafeBoxButton();
    // Drawn last, so that the chat line and the open menu are in the frame.
    scene->RedrawAll();

    char colours[64];
    // Background first, grid second: the test reads them back in this order. They are written as
    // colour references with red in the low byte, and the test swaps the bytes before comparing,
    // as 0xE6EDD4 becomes 0xD4EDE6.
    std::snprintf(colours, sizeof colours, "%06x %06x", static_cast<unsigned>(app.GetColorAdvBk()),
                  static_cast<unsigned>(app.GetColorAdvGrid()));
    const std::string ready = colours;
    // The lambda holds its own copy of the text, so it does not depend on the local buffer.
    return mjtest::RunProbeWindow(wnd, argv[2], argv[3], [ready] { return ready; });
}
