// Opens an engine window under the real window system with the side panels:
// chat lines with an inline animated emoticon, the emoticon panel open with the
// first emoticon hovered (its preview in the top-right corner) and the quick
// phrase menu open; runs the engine until the scene is drawn and presented,
// writes the composed frame to argv[2] and creates argv[3]; ends when that
// file is removed again. The emoticon's frames change every 5 s, so the
// scene is quiet long enough to be taken.
//
// usage: chat_window_probe <display> <frame file> <ready file>
#include "framework/panels/tests/ChatProbe.h"
#include "engine/controls/Button.h"
#include "engine/controls/ContextMenu.h"
#include "engine/core/ResourceModule.h"
#include "engine/objects/Scene.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/FacePanel.h"
#include "framework/panels/InputBar.h"
#include "framework/panels/SubSystem.h"
#include "framework/panels/tests/SidePanelsTestSupport.h"
#include "testsupport/ImageFixtures.h"
#include "testsupport/ProbeWindow.h"

namespace {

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

fixtures::Bytes Plain(int w, int h, unsigned colour) {
    return Bmp(w, h, [colour](int, int) { return colour; });
}

void Add(ResourceModule* res, const char* name, const fixtures::Bytes& file) {
    NameKey key;
    res->AddMemory(&key, name, file.data(), static_cast<DWORD>(file.size()));
}

// Three whole frames of palette entries 10, 20 and 30, 5 s each.
fixtures::Bytes AnimatedFace(int size) {
    std::vector<fixtures::GifFrame> frames;
    for (int index : {10, 20, 30}) {
        fixtures::GifFrame f;
        f.w = f.h = size;
        f.idx.assign(static_cast<size_t>(size * size), static_cast<uint8_t>(index));
        f.delay = 500;
        frames.push_back(f);
    }
    return fixtures::MakeGif(size, size, fixtures::RampPalette(), 0, frames);
}

// The probe's phrase menu holds only its own three phrases, so that it
// stays clear of the emoticon panel's cells the test looks at.
class CProbePanels : public CSubSystem {
public:
    void AddQuickPhrases() override {}
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    paneltest::CPanelApp app;
    CGameFrame frame;
    app.pFrame = &frame;
    mjtest::CProbeWnd wnd;
    const RECT rc{kChatProbeX, kChatProbeY, kChatProbeX + kChatProbeW, kChatProbeY + kChatProbeH};
    if (!wnd.Open("chat probe", rc)) return 3;
    auto* res = new ResourceModule();
    Add(res, "SystemInputBar.bmp", Plain(200, 60, kInputBarColor));
    Add(res, "InputBoxBkg.bmp", Plain(60, 22, 0xF0F0F0));
    Add(res, "btnQuickChat.bmp", Plain(16, 16, 0x20C0F0));
    Add(res, "btnSendChat.bmp", Plain(40, 20, 0x40A0C0));
    for (const char* name : {"btnFace.bmp", "kr清屏按钮.bmp", "kr截屏按钮.bmp", "kr投诉按钮.bmp"})
        Add(res, name, Plain(20, 18, 0xC0C040));
    Add(res, "SystemChatBox1.bmp", Plain(260, 40, kChatBackColor));
    Add(res, "SystemChatBox2.bmp", Plain(260, 50, kChatBackColor));
    Add(res, "SystemUserListBar.bmp", Plain(40, 10, 0x808080));
    Add(res, "UserListBlock.bmp", Plain(40, 8, 0x808080));
    Add(res, "vtf微笑.gif", AnimatedFace(24));
    Add(res, "vtfs微笑.bmp", Plain(32, 32, kSmallFaceColor));
    Add(res, "vtf向前翻页.bmp", Plain(32, 32, 0x4040C0));
    Add(res, "vtf向后翻页.bmp", Plain(32, 32, 0x40C040));
    // Every cell of the first page holds the emoticon: the one under the pointer shows the preview.
    std::string index;
    for (int i = 0; i < 78; ++i) index += "微笑=" + std::to_string(i) + "|";
    NameKey key;
    res->AddMemory(&key, "表情索引.text", index.data(), static_cast<DWORD>(index.size()));

    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    scene->FillBackground(kChatProbeBackground);
    for (int k : {50007, 50008, 50009}) scene->SetIntProperty(k, 10);
    scene->SetIntProperty(50011, 4);

    auto* panels = new CProbePanels();
    frame.SetSubSystem(panels);
    scene->AddObject(panels);
    const RECT panelsRect{kPanelsL, 0, kPanelsR, kPanelsB};
    panels->SetSceneRect(&panelsRect);

    auto* chat = dynamic_cast<CChatBox*>(scene->FindObjectByName(kChatBoxName));
    auto* input = dynamic_cast<CInputBar*>(scene->FindObjectByName(kInputBarName));
    if (!chat || !input) return 8;
    chat->AddText("<c=255>系统<>: 欢迎来到麻将\r\n");
    chat->AddText("<c=16711680,e=b>玩家一<>: 你好 #微笑 hello\r\n");
    chat->AddText("玩家二: 出牌吧\r\n");
    for (const char* phrase : {"快点吧", "你好", "再见"}) input->AddQuickPhrase(phrase);

    MsgRecord face{panels->GetId(), EM_SYSBAR_FACE, 0, 0};
    panels->OnMessage(&face);
    if (CFacePanel* panel = chat->GetFacePanel()) panel->HoverAt(5, 5);  // till the pointer moves
    // Both popups close when they lose the keyboard focus: the menu is shown
    // where its toggle puts it, without taking the focus from the panel.
    ContextMenu* menu = input->GetPhraseMenu();
    Button* quick = input->GetQuickChatButton();
    if (!menu || !quick) return 9;
    menu->SetPos(quick->GetRight() - menu->GetWidth() / 2, quick->GetTop() - menu->GetHeight() / 2);
    menu->Show();
    menu->Refresh();
    scene->RedrawAll();

    return mjtest::RunProbeWindow(
        wnd, [] { return static_cast<size_t>(kChatProbeW) * kChatProbeH; }, argv[2], argv[3]);
}
