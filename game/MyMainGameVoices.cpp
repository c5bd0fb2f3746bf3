// This game's voices and the chat lines that open and close a hand: a thrown
// tile is named in the thrower's gender (with one of two readings for the
// tiles that have a recorded name), a claim or a win plays an action voice,
// a hand's start writes its header line, throws the dice and turns up the
// wild indicator, and a hand's end writes the summary, shows the result
// window and plays the winner's voice.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <typeinfo>

#include "engine/controls/Button.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ObjectModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/MatchTableHeader.h"
#include "framework/app/PlayerRecord.h"
#include "game/MyGameApp.h"
#include "game/MyMainGame.h"
#include "game/MyResultPanel.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJTileSprite.h"
#include "util/FrameUtil.h"
#include "util/YskUtil.h"

namespace {

// Calls f for every live object, in id order.
template <typename F>
void ForEachObject(ObjectModule* pModule, F f) {
    const int nAll = pModule->GetObjectCount();
    int nSeen = 0;
    for (DWORD id = 1; nSeen < nAll && id != 0; ++id) {
        BaseObject* p = pModule->GetObjectById(id);
        if (p == nullptr) continue;
        ++nSeen;
        f(id, p);
    }
}

bool Shown(BaseObject* p) {
    for (; p != nullptr; p = p->GetParent())
        if (!p->IsVisible() || p->GetOpacity() <= 0.0) return false;
    return true;
}

// What a hand puts on the table, drawn at this moment (shown and not faded
// out, with every ancestor): the tiles with their pictures, and the
// top-level pictures (dice, indicator, marks, effects). The panels, the
// buttons and the chat list are left out: they change with their use and
// with the chat's lines (up to its line limit), not with the hands.
bool OnTable(BaseObject* p) {
    if (!Shown(p)) return false;
    if (p->GetParent() == nullptr && dynamic_cast<PictureObject*>(p) != nullptr) return true;
    for (; p != nullptr; p = p->GetParent())
        if (dynamic_cast<CMJTileSprite*>(p) != nullptr) return true;
    return false;
}

// Equal at every hand's start unless a hand leaves drawn objects behind.
// The pictures made on first use and kept hidden between uses (claim and
// win pictures, notices) are not drawn at a hand's start.
int CountTableObjects(ObjectModule* pModule) {
    int n = 0;
    ForEachObject(pModule, [&n](DWORD, BaseObject* p) { n += OnTable(p) ? 1 : 0; });
    return n;
}

// The kind as the compiler names it (mangled), with the object's own name.
std::string ObjectKindName(BaseObject* p) {
    std::string kind = typeid(*p).name();
    if (p->GetName() != nullptr && *p->GetName() != 0) kind += std::string("'") + p->GetName() + "'";
    return kind;
}

// With MJ_DUMP_KINDS set: the live objects counted by kind (with their
// parent's and top ancestor's kind), and every top-level object with its
// place, to tell what a rising count is made of.
void DumpObjectKinds(ObjectModule* pModule) {
    std::map<std::string, int> kinds;
    ForEachObject(pModule, [&kinds](DWORD id, BaseObject* p) {
        std::string key = ObjectKindName(p) + (OnTable(p) ? " (table)" : "");
        BaseObject* pTop = p;
        int nDepth = 0;
        for (; pTop->GetParent() != nullptr && nDepth < 64; ++nDepth) {
            pTop = pTop->GetParent();
            if (nDepth == 0) key += " in " + ObjectKindName(pTop);
        }
        if (nDepth > 1) key += " under " + ObjectKindName(pTop);
        ++kinds[key];
        if (pTop == p) {
            ObjectGeometry g;
            p->GetGeometry(&g);
            WriteLog("object top %lu %s x=%.0f y=%.0f w=%.0f h=%.0f z=%.1f table=%d",
                     static_cast<unsigned long>(id), ObjectKindName(p).c_str(), g.x, g.y, g.width, g.height,
                     g.z, OnTable(p) ? 1 : 0);
        }
    });
    for (const auto& [kind, n] : kinds) WriteLog("object kind %d %s", n, kind.c_str());
}

// Attribute 2 of a music channel is its volume.
constexpr DWORD kChannelVolume = 2;
// Word 56 of the match table header: the elimination round.
constexpr DWORD kOffEliminationRound = 4 * 56;
constexpr int kHeaderColour = 255;
// The action code of a win.
constexpr int kWinVoiceCode = 10;

struct TileVoiceName {
    int nKind;
    const char* pszFormat;  // one %d: which of the two readings
};

// Only these kinds were recorded by name; every other kind is its number alone.
constexpr TileVoiceName kTileVoiceNames[] = {
    {1, "一万%d_"},  {2, "二万%d_"},  {5, "五万%d_"},  {8, "八万%d_"},  {11, "一条%d_"},
    {14, "四条%d_"}, {17, "七条%d_"}, {21, "一饼%d_"}, {23, "三饼%d_"}, {24, "四饼%d_"},
    {26, "六饼%d_"}, {29, "九饼%d_"}, {36, "发财%d_"}, {37, "白板%d_"},
};

const char* TileVoiceFormat(int nKind) {
    for (const TileVoiceName& name : kTileVoiceNames)
        if (name.nKind == nKind) return name.pszFormat;
    return nullptr;
}

}  // namespace

const char* ChineseNumeral(int n) {
    static const char* const kNumerals[21] = {"零",   "一",   "二",   "三",   "四",   "五",   "六",
                                              "七",   "八",   "九",   "十",   "十一", "十二", "十三",
                                              "十四", "十五", "十六", "十七", "十八", "十九", "二十"};
    return n >= 0 && n <= 20 ? kNumerals[n] : "N";
}

// ---------------------------------------------------------------- voices

BOOL CMyMainGame::CanPlayVoice() {
    // The effects switch is off on a fresh installation: no settings, no voice.
    CMyGameApp* pApp = GetMyApp();
    return pApp != nullptr && pApp->IsSoundEffect() && !pApp->IsSilent() ? TRUE : FALSE;
}

const char* CMyMainGame::VoicePrefix(int nPosition) {
    CGameFrameApp* pApp = GetApplication();
    const int nChair = PositionToChair(nPosition);
    const PlayerRecord* pRecord = pApp != nullptr && nChair >= 0 ? pApp->GetSeatRecord(nChair) : nullptr;
    return pRecord != nullptr && pRecord->Int<PlayerRecord::kOffWord68>() != 0 ? "female_" : "male_";
}

void CMyMainGame::PlayVoiceFile(const char* pszName) {
    const DWORD dwChannel = PlaySound(pszName, 1, nullptr);
    WriteLog("voice: %s channel=%lu", pszName, static_cast<unsigned long>(dwChannel));
    MusicModule* pMusic = GetMusicModule();
    if (dwChannel != 0 && pMusic != nullptr)
        pMusic->SetChannelAttribute(dwChannel, kChannelVolume, m_fEffectVolume);
}

void CMyMainGame::PlayTileVoice(int nPosition, int nTile) {
    if (!CanPlayVoice()) return;
    const int nKind = TileKind(nTile);
    // The reading follows the clock's second, as the rest of the game's chances do.
    const int nReading = RandomBelow(2);
    char szPart[32] = "";
    if (const char* pszFormat = TileVoiceFormat(nKind))
        std::snprintf(szPart, sizeof szPart, pszFormat, nReading);
    char szName[96];
    std::snprintf(szName, sizeof szName, "%s%s%d.ogg", VoicePrefix(nPosition), szPart, nKind);
    PlayVoiceFile(szName);
}

void CMyMainGame::PlayActionVoice(int nPosition, const char* pszName) {
    if (pszName == nullptr || !CanPlayVoice()) return;
    char szName[128];
    const int n = std::snprintf(szName, sizeof szName, "%s%s.ogg", VoicePrefix(nPosition), pszName);
    // A cut name would play some other file.
    if (n < 0 || static_cast<size_t>(n) >= sizeof szName) return;
    PlayVoiceFile(szName);
}

const char* CMyMainGame::ActionVoiceName(int nCode) {
    static const char* const kPeng[3] = {"Peng0", "Peng1", "Peng2"};
    static const char* const kChi[3] = {"Chi0", "Chi1", "Chi2"};
    static const char* const kHu[3] = {"Hu0", "Hu1", "Hu2"};
    switch (nCode) {
        case 0:
        case 1:
            return kPeng[RandomBelow(3)];
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            return "PnGang";
        case 8:
        case 9:
            return kChi[RandomBelow(3)];
        case 10:
        case 11:
            return kHu[RandomBelow(3)];
        case 12:
            return "Hua0";
        case 13:
            return "Riff0";
        default:
            return "";
    }
}

// ---------------------------------------------------------------- a hand's start and end

void CMyMainGame::HideStartAndSlogan() {
    for (BaseObject* pObject :
         {static_cast<BaseObject*>(m_pBtnStartGame), static_cast<BaseObject*>(m_pSlogan)}) {
        if (pObject == nullptr) continue;
        pObject->Hide();
        pObject->Refresh();
    }
}

void CMyMainGame::WriteRoundHeader() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nRound = pContext != nullptr ? pContext->GetRoundNumber() : 0;
    const int nElimination = pApp->GetMatchTableHeader().Int<kOffEliminationRound>();
    char szLine[160];
    if (pApp->IsMatch() && nElimination > 0)
        std::snprintf(szLine, sizeof szLine, " <c=%d><size=16>淘汰赛第%s轮\r\n", kHeaderColour,
                      ChineseNumeral(nElimination));
    else if (pApp->IsSilverRoom())
        std::snprintf(szLine, sizeof szLine, "\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n", nRound,
                      pContext != nullptr ? pContext->GetBaseSilver() : 0);
    else
        std::snprintf(szLine, sizeof szLine, "\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n", nRound,
                      pContext != nullptr ? pContext->GetBaseScore() : 0);
    pApp->AddChatSystemText(szLine);
}

void CMyMainGame::OnRoundStart(const BYTE* /*pBody*/, DWORD /*nLength*/) {
    CGameFrameApp* pApp = GetApplication();
    // A replay shows its own header; the table is still dealt as usual.
    if (pApp != nullptr && !pApp->IsReplayMode()) WriteRoundHeader();
    HideStartAndSlogan();
    if (pApp != nullptr && pApp->IsLookOn() && m_pResultPanel != nullptr && m_pResultPanel->IsVisible()) {
        m_pResultPanel->Hide();
        m_pResultPanel->Refresh();
        ClearRound();
    } else if (HoldsTilesOutsideWall()) {
        // The last hand's tiles still stand (nothing cleared the table since):
        // emptying the rows alone would leave them on the screen and out of
        // the pool's reach. The new hand starts from a cleared table.
        ClearRound();
    }
    ClearSeatRows();
    HideWaitSolo();
    SetRoundPhaseRunning();
    RollDice();
    if (auto* pContext = dynamic_cast<CGameContext*>(GetGameContext())) {
        const int nIndex = pContext->GetIndicatorIndex();
        CMJTileSprite* pIndicator = nIndex >= 0 && nIndex < MJ_TILE_POOL ? m_apWall[nIndex] : nullptr;
        if (pIndicator != nullptr) {
            pIndicator->m_bFaceUp = 1;
            pIndicator->m_nTile = pContext->GetRiffTile();
            pIndicator->UpdateView();
        }
    }
    ClickAdvertRanking();
    m_nRiffTile = GetRiffTile();
    // "table" is the check; "objects" counts every live one, the chat's
    // lines' icons (up to its line limit) and the pictures made on first use
    // too.
    if (ObjectModule* pModule = GetObjectModule()) {
        WriteLog("hand start: objects=%d table=%d", pModule->GetObjectCount(), CountTableObjects(pModule));
        if (std::getenv("MJ_DUMP_KINDS") != nullptr) DumpObjectKinds(pModule);
    }
}

void CMyMainGame::OnRoundResult(const BYTE* pBody, DWORD nLength) {
    NoteHandEndMultipliers(pBody, nLength);
    AppendRoundSummary();
    ShowResultPanel(pBody, nLength);
    CMJMainGame::OnRoundResult(pBody, nLength);
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nChair = pContext != nullptr ? pContext->GetWinnerChair() : -1;
    if (nChair == -1) return;
    const int nPosition = ChairToPosition(nChair);
    if (nPosition >= 0 && nPosition <= 3) PlayActionVoice(nPosition, ActionVoiceName(kWinVoiceCode));
}
