// Opens an engine window under the real window system with the side panels:
// the user list of three seated players and a looker-on with its context
// menu open on the looker-on (allowed to see the hand, so the row offers the
// refusal), and a chat holding every kind of line the panels write: welcome,
// table, look-on, silver, recharge, lottery, system message, amulet, own
// chat, peer chat with markup in it, server record and the look-on
// permission. Runs the engine until the scene is presented, writes the
// composed frame to argv[2] and creates argv[3] holding the menu's rectangle;
// ends when that file is removed again.
//
// usage: userlist_window_probe <display> <frame file> <ready file>
#include "framework/panels/tests/UserListProbe.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/ResourceModule.h"
#include "engine/graphics/PpsFormat.h"
#include "engine/objects/Scene.h"
#include "framework/panels/ChatBox.h"
#include "framework/panels/PopupMenu.h"
#include "framework/panels/SubSystem.h"
#include "framework/panels/UserListBar.h"
#include "framework/panels/tests/SidePanelsTestSupport.h"
#include "testsupport/ImageFixtures.h"
#include "testsupport/ProbeWindow.h"

namespace {

// kMe is the own user in seat 0, and kLooker watches that seat.
constexpr DWORD kMe = 11, kBob = 12, kBlue = 13, kLooker = 21;

// Makes a one-colour 24-bit bitmap. The colour is a COLORREF, with blue in its high byte, and a
// bitmap stores blue first, so 0x806040 becomes the bytes 80 60 40.
fixtures::Bytes Plain(int w, int h, unsigned colour) {
    fixtures::Bytes bgr;
    for (int i = 0; i < w * h; ++i)
        bgr.insert(bgr.end(), {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                               static_cast<uint8_t>(colour)});
    return fixtures::MakeBmp24(w, h, bgr);
}

// The data is valid only for the duration of the call: callers pass temporaries from Plain, and
// AddRowFrames frees its buffer right afterwards.
void Add(ResourceModule* res, const char* name, const void* data, size_t size) {
    NameKey key;
    res->AddMemory(&key, name, data, static_cast<DWORD>(size));
}

void Add(ResourceModule* res, const char* name, const fixtures::Bytes& file) {
    Add(res, name, file.data(), file.size());
}

// The row background: frame f all kFrames[f], frames one below the other.
void AddRowFrames(ResourceModule* res) {
    // The order is the frame number the list asks for: 0 hovered, 1 second stripe, 2 first stripe.
    static const unsigned kFrames[3] = {kListHoverColor, kListStripe2Color, kListStripe1Color};
    constexpr int w = 40;
    std::vector<BYTE> pixels;
    for (unsigned c : kFrames)
        for (int i = 0; i < w * kListRowH; ++i)
            pixels.insert(pixels.end(),
                          {static_cast<BYTE>(c >> 16), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c), 255});
    PictureData pic;
    pic.dwPictureKey = 1;
    pic.wWidth = w;
    pic.wHeight = kListRowH;
    pic.wFrameCount = 3;
    pic.dwFlags = PIC_ALPHA;
    // One frame per row matches the pixel order above, where each frame follows the previous one
    // from top to bottom.
    pic.nFramesPerRow = 1;
    pic.dwPixelBytes = static_cast<DWORD>(pixels.size());
    pic.pPixels = pixels.data();
    DWORD size = 0;
    BYTE* file = EncodePps(pic, nullptr, 6, &size);
    Add(res, "UserListBlock.pps", file, size);
    // The encoded buffer belongs to the caller, so it is freed here once it has been added.
    delete[] file;
}

class CProbeLink : public paneltest::CRecordingLink {
public:
    // Both requests are answered with TRUE, so that the own chat line and the look-on permission
    // take effect without a server.
    BOOL SendChat(CString&, const char*) override { return TRUE; }
    BOOL AnswerViewHand(CString&, DWORD, DWORD) override { return TRUE; }
};

class CProbeApp : public paneltest::CPanelApp {
public:
    CProbeApp() {
        m_nGameId = 31;
        m_nTableNo = 4;
        m_dwMyUserId = kMe;
        m_nMySeat = 0;
        m_Room.SetText<RoomInfo::kOffGroupName, RoomInfo::kGroupNameSize>("麻将");
        m_Room.SetText<RoomInfo::kOffRoomName, RoomInfo::kRoomNameSize>("新手房");
        Put(m_aSeat[0], kMe, "我自己", 0, 0, 0);
        // The angle brackets in this name and the looker-on's must show up as plain text in the
        // list, menu and chat.
        Put(m_aSeat[1], kBob, "Bob<b>", 1, 0, 0);
        Put(m_aSeat[2], kBlue, "蓝钻", 2, 0, PlayerRecord::kFlagBlueDiamond);
        Put(m_aRoomUser[0], kLooker, "看客<x>", 0, 1, 0);
        // Without a running hand the menu's look-on row would be disabled, and the toggle in main
        // needs it too.
        SetRoundRunning();
        SetOffline(TRUE);
    }
    static void Put(PlayerRecord& r, DWORD id, const char* name, int seat, int lookOn, DWORD flags) {
        r.SetWord<PlayerRecord::kOffUserId>(id);
        r.SetWord<PlayerRecord::kOffFlags>(flags);
        r.SetText<PlayerRecord::kOffName, PlayerRecord::kNameSize>(name);
        r.SetText<PlayerRecord::kOffLevelText, PlayerRecord::kLevelTextSize>("新手");
        // Silver and score are derived from the id, so each row shows different numbers: 11 gives
        // 13200 and -4, 21 gives 25200 and 6.
        r.SetInt<PlayerRecord::kOffSilver>(1200 * static_cast<int>(id));
        r.SetInt<PlayerRecord::kOffScore>(static_cast<int>(id) - 15);
        r.SetInt<PlayerRecord::kOffTableNo>(4);
        r.SetInt<PlayerRecord::kOffSeat>(seat);
        r.SetInt<PlayerRecord::kOffLookOn>(lookOn);
    }
    // Hands out the address of the app's own record; main passes it to the panels as the message
    // parameter.
    PlayerRecord* Seat(int n) { return &m_aSeat[n]; }
    PlayerRecord* RoomUser(int n) { return &m_aRoomUser[n]; }
    CServerConnection* GetServerLink() override { return &answers; }
    CProbeLink answers;
};

class CProbePanels : public CSubSystem {
public:
    using CSubSystem::WriteWelcomeLine;
    // Starts nothing, so the scene does not depend on a download.
    void StartNotifyDownload() override {}
};

// A zero-padded notice copy as the handler hands it over.
struct Body {
    // 513 zero bytes: T copies a text without its terminator, and the zeros behind it end the
    // string. Offset plus length must stay below 513 to keep that last zero.
    std::vector<BYTE> b = std::vector<BYTE>(513, 0);
    // Writes one 4-byte int and returns the body, so that fields can be chained; fields not
    // written stay 0.
    Body& W(size_t off, int v) {
        std::memcpy(b.data() + off, &v, 4);
        return *this;
    }
    Body& T(size_t off, const char* psz) {
        std::memcpy(b.data() + off, psz, std::strlen(psz));
        return *this;
    }
    const BYTE* B() const { return b.data(); }
    uintptr_t P() const { return reinterpret_cast<uintptr_t>(b.data()); }
};

}  // namespace

// Returns 2 for missing arguments, 3 when the window cannot be opened, 8 when the panels are
// incomplete, and otherwise the result of RunProbeWindow.
int main(int argc, char** argv) {
    if (argc < 4) return 2;
    mjtest::UseProbeDisplay(argv[1]);
    // Declared first and therefore destroyed last, after the frame and the window.
    CProbeApp app;
    CGameFrame frame;
    app.pFrame = &frame;
    mjtest::CProbeWnd wnd;
    const RECT rc{kListProbeX, kListProbeY, kListProbeX + kListProbeW, kListProbeY + kListProbeH};
    if (!wnd.Open("user list probe", rc)) return 3;
    // All pictures are registered before the panels are added: without its header image the list
    // builds no parts. Sizes and colours come from the shared header where the screenshot test has
    // to know them.
    auto* res = new ResourceModule();
    Add(res, "SystemInputBar.bmp", Plain(200, 60, 0x806040));
    Add(res, "InputBoxBkg.bmp", Plain(60, 22, 0xF0F0F0));
    Add(res, "btnQuickChat.bmp", Plain(16, 16, 0x20C0F0));
    Add(res, "btnSendChat.bmp", Plain(40, 20, 0x40A0C0));
    for (const char* name : {"btnFace.bmp", "kr清屏按钮.bmp", "kr截屏按钮.bmp", "kr投诉按钮.bmp"})
        Add(res, name, Plain(20, 18, 0xC0C040));
    Add(res, "SystemChatBox1.bmp", Plain(260, 40, kListChatBack));
    Add(res, "SystemChatBox2.bmp", Plain(260, 50, kListChatBack));
    Add(res, "SystemUserListBar.bmp", Plain(40, kListHeaderH, kListHeaderColor));
    Add(res, "SystemDivide.bmp", Plain(2, 18, kListDivideColor));
    Add(res, "滚动角.bmp", Plain(kListScrollW, kListScrollH, kListCornerColor));
    Add(res, "bit_LookOn.bmp", Plain(24, 24, kListLookOnColor));
    Add(res, "ScrollBar_HorzBack.bmp", Plain(40, kListScrollH, 0xB0B0B0));
    Add(res, "ScrollBar_HorzBtn.bmp", Plain(20, kListScrollH, 0x707070));
    Add(res, "ScrollBar_VertBack.bmp", Plain(kListScrollW, 40, 0xB0B0B0));
    Add(res, "ScrollBar_VertBtn.bmp", Plain(kListScrollW, 20, 0x707070));
    AddRowFrames(res);

    auto* scene = new Scene();
    wnd.InitEngine(scene, res);
    scene->FillBackground(kListProbeBackground);
    for (int k : {50007, 50008, 50009}) scene->SetIntProperty(k, 10);
    scene->SetIntProperty(50011, 4);

    auto* panels = new CProbePanels();
    frame.SetSubSystem(panels);
    scene->AddObject(panels);
    const RECT panelsRect{kListPanelsL, 0, kListPanelsR, kListProbeH};
    panels->SetSceneRect(&panelsRect);

    auto* bar = dynamic_cast<CUserListBar*>(scene->FindObjectByName(kUserListBarName));
    CUserListBlock* block = bar ? bar->GetBlock() : nullptr;
    // A missing block, menu or chat box would give a picture without the things to be checked, so
    // the probe ends here with its own code.
    if (!block || !block->GetMenu() || !scene->FindObjectByName(kChatBoxName)) return 8;

    // Every kind of line.
    std::vector<Body> keep;
    // hold returns references into this vector, and the panels get pointers from them. Eight
    // bodies are held, fewer than 16, so it never reallocates and the references stay valid.
    keep.reserve(16);
    auto hold = [&](Body b) -> const Body& { return keep.emplace_back(std::move(b)); };
    panels->WriteWelcomeLine();
    panels->OnUserEnter(reinterpret_cast<uintptr_t>(app.Seat(1)));
    panels->OnLookOnEnter(reinterpret_cast<uintptr_t>(app.RoomUser(0)));
    panels->ShowSilverNotice(hold(Body().W(0, kBob).W(8, 2).W(12, 500).W(16, 1500).W(20, 100)).B());
    panels->OnRechargeNotice(hold(Body().W(0, kMe).W(4, 2).W(12, 31).W(24, 900).W(32, 50).W(40, 1)).P());
    panels->OnLotteryBroadcast(hold(Body().W(16, 1).T(20, "张三").T(52, "中奖")).P());
    panels->OnSystemMessage(hold(Body().T(16, "<c=16711680>维护通知<>")).P());
    panels->ShowAmuletNotice(
        hold(Body().W(0, 1).W(4, kMe).W(36, 9).W(16, static_cast<int>(kBlue)).W(48, 12)).B());
    // The own text holds something that looks like a tag, to show how typed brackets come out in
    // the chat.
    panels->SendOwnChat("大家好<b>");
    panels->ShowUserChat(hold(Body().W(0, kBob).T(48, "<url=http://x>点我<> #微笑")).B());
    panels->ShowChatRecord(hold(Body().W(0, kBob).W(8, 2).T(36, "<c=16711680>公告：今晚维护<>\r\n")).B());
    panels->ShowChatRecord(hold(Body().W(0, kBob).W(8, 8).T(36, "<i=x>出牌")).B());
    // The looker-on's row: allowed, then the menu opened on it by the pointer.
    block->SetSelectedRow(3);
    // Must come before ShowMenu, because the caption offers the refusal only once the permission
    // has been given.
    block->ToggleSelectedLookOn();
    block->SelectRow(3);
    // The pointer's y is 65 + 22 + 3 * 32 + 10 = 193, inside the fourth row, which spans 183 to
    // 214.
    block->ShowMenu(1, kListMenuAtX, kListMenuAtY);
    scene->RedrawAll();

    CPopupMenu* menu = block->GetMenu();
    // Taken after ShowMenu, which decides the place: left, top, right and bottom as whole numbers
    // separated by spaces. The lambda below holds its own copy of the text.
    const std::string ready = std::to_string(static_cast<int>(menu->GetLeft())) + " " +
                              std::to_string(static_cast<int>(menu->GetTop())) + " " +
                              std::to_string(static_cast<int>(menu->GetRight())) + " " +
                              std::to_string(static_cast<int>(menu->GetBottom()));
    return mjtest::RunProbeWindow(
        wnd, [] { return static_cast<size_t>(kListProbeW) * kListProbeH; }, argv[2], argv[3],
        [ready] { return ready; });
}
