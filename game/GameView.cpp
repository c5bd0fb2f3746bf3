// This game's table view as a whole: its creation steps, its layout on every
// change of the scene rectangle, the background music under the player's
// settings and the volume panel bound to those settings.
#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/controls/Button.h"
#include "engine/controls/CheckBox.h"
#include "engine/controls/richtext/FormPanel.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/MusicModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "engine/objects/CursorObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/NoticeIds.h"
#include "game/MyCardSprite.h"
#include "game/MyGameApp.h"
#include "game/MyGameSetPanel.h"
#include "game/MyMainGame.h"
#include "game/MyPlayerBoard.h"
#include "game/MyResultPanel.h"
#include "mjclient/GameContext.h"
#include "mjclient/MJSpriteNames.h"
#include "mjclient/MJTileSprite.h"
#include "mjclient/VolumeSlider.h"
#include "platform/base/Clock.h"
#include "util/YskUtil.h"

namespace {

constexpr int kLaidSprites = 136;
constexpr double kHuMarkerDepth = 5000.0;
// The executable's normal and hand cursors.
constexpr UINT kNormalCursor = 288;
constexpr UINT kHandCursor = 291;
constexpr DWORD kMusicVolumeAttribute = 2;
constexpr int kMusicLoops = 10000;
constexpr const char* kMusicName = "SndBKMusic";

// A stored volume is a percentage; out of range it plays at the nearer end.
float VolumeOf(int nPercent) {
    // For example 150 is clamped to 100 and gives 1.0, -5 gives 0.0 and 70 gives 0.7.
    return static_cast<float>(std::clamp(nPercent, 0, 100)) * 0.01f;
}

// Null is accepted so that the layout can pass parts that have not been created.
void PlaceRefreshed(BaseObject* pObject, double x, double y) {
    if (pObject == nullptr) return;
    pObject->SetPos(x, y);
    pObject->Refresh();
}

}  // namespace

// Four is the starting value of both counts. CreatePlayerBoards later replaces the chair count
// with the number it is given and leaves the player count alone.
CMyMainGame::CMyMainGame() {
    m_nPlayerCount = 4;
    m_nChairCount = 4;
}

// The result is null when there is no application or it is of another class, so callers test it
// before use.
CMyGameApp* CMyMainGame::GetMyApp() {
    return dynamic_cast<CMyGameApp*>(GetApplication());
}

// The variant's notices are tried first, and one it handles ends here with its own result, even if
// that is 0. The two notices below are consumed with 1 and do not reach the base class; the rest,
// and a null record, go on to it.
DWORD CMyMainGame::OnMessage(MsgRecord* pRecord) {
    DWORD dwResult = 0;
    if (OnVariantNotice(pRecord, &dwResult)) return dwResult;
    if (pRecord != nullptr && pRecord->message == NM_ENTER_REPLY_200) {
        RefreshTableState();
        return 1;
    }
    if (pRecord != nullptr && pRecord->message == NM_OPEN_SETTINGS) {
        ToggleGameSetPanel();
        return 1;
    }
    return CMJMainGame::OnMessage(pRecord);
}

// The base class refreshes first, then the advert bar. A looker-on stops there: the welfare
// configuration is requested only for a seated player and only over a link of this game's own
// class.
void CMyMainGame::RefreshTableState() {
    CMJMainGame::RefreshTableState();
    CMyGameApp* pApp = GetMyApp();
    if (pApp == nullptr) return;
    pApp->RefreshAdvertBar();
    if (pApp->IsLookOn()) return;
    auto* pLink = dynamic_cast<CMyGameConnect*>(pApp->GetServerLink());
    if (pLink != nullptr) pLink->RequestWelfareConfig();
}

// ---------------------------------------------------------------- creation

DWORD CMyMainGame::CreateInputHook() {
    // The cursor object becomes the capture object before the two mouse buttons are bound on it.
    // Both bindings carry the same record, so either button reaches this view as NM_MJ_INPUT_HOOK.
    m_pCursorObj = new CursorObject();
    AddObject(m_pCursorObj);
    SetCaptureObject(m_pCursorObj->GetId());
    MsgRecord rec;
    MakeMsgRecord(&rec, GetId(), NM_MJ_INPUT_HOOK, 0, 0);
    BindOnCaptureObject(EM_RBUTTON_DOWN, &rec);
    BindOnCaptureObject(EM_LBUTTON_DOWN, &rec);
    // The second argument is the slot that UseCursor later selects: 0 for the normal cursor, 1 for
    // the hand.
    m_pCursorObj->AddResourceCursor(kNormalCursor, 0);
    m_pCursorObj->AddResourceCursor(kHandCursor, 1);
    m_pCursorObj->UseCursor(0);
    return m_pCursorObj->GetId();
}

// Boards are stored by screen position, not by chair, so code that has a chair number goes through
// BoardOfChair and must expect null. The chair count is stored even when some chairs get no board,
// and the layout loops run over that count.
void CMyMainGame::CreatePlayerBoards(int nCount) {
    m_nChairCount = nCount;
    for (int nChair = 0; nChair < nCount; ++nChair) {
        const int nPosition = ChairToPosition(nChair);
        // Without the own seat one chair has no screen position yet.
        if (nPosition < 0 || nPosition > 3) continue;
        auto* pBoard = new CMyPlayerBoard();
        m_apBoard[nPosition] = pBoard;
        AddObject(pBoard);
        pBoard->CreateBoard(nPosition);
    }
}

// Besides the slogans, which the base class makes at the end, this step creates the settings and
// result panels, the voice box and one end-of-hand picture. Both panels and the picture start
// hidden.
void CMyMainGame::CreateSloganPictures() {
    m_pGameSetPanel = new CMyGameSetPanel();
    AddObject(m_pGameSetPanel);
    // Closed until the frame's settings button asks for it.
    m_pGameSetPanel->Hide();
    m_pResultPanel = new CMyResultPanel();
    AddObject(m_pResultPanel);
    m_pResultPanel->Hide();
    // The stored percentages become factors from 0 to 1. StartBackgroundMusic gives m_fMusicVolume
    // to the channel it opens, so this has to run before the first start of the music. Without an
    // application both factors keep their earlier values.
    if (CMyGameApp* pApp = GetMyApp()) {
        m_fEffectVolume = VolumeOf(pApp->m_nSoundVolume);
        m_fMusicVolume = VolumeOf(pApp->m_nBKVolume);
    }
    CreateVoiceBox();
    ImageInfo riff;
    GetImageInfo(&riff, "NotHuHaveRiff", 0);
    m_pNotHuRiffPicture = dynamic_cast<PictureObject*>(CreatePictureObject(&riff));
    if (m_pNotHuRiffPicture != nullptr) {
        m_pNotHuRiffPicture->SetImage(&riff, true);
        // Shown only at the end of a hand that has it.
        m_pNotHuRiffPicture->Hide();
    }
    CMJMainGame::CreateSloganPictures();
}

// ---------------------------------------------------------------- table state

void CMyMainGame::OnGameReady() {
    CMJMainGame::OnGameReady();
    CGameFrameApp* pApp = GetApplication();
    // The rest is for offline play only: each chair that has a board gets its own number as its
    // player, and the slogan and start button are shown at once.
    if (pApp == nullptr || !pApp->IsOffline()) return;
    for (int nChair = 0; nChair < 4; ++nChair)
        if (CMJPlayerBoard* pBoard = BoardOfChair(nChair)) pBoard->SetPlayer(nChair);
    ShowAndRefresh(m_pSlogan, true);
    ShowAndRefresh(m_pBtnStartGame, true);
}

// The depth is set again at each opening, before the panel is shown, and the refresh follows both
// branches so that hiding is drawn too.
void CMyMainGame::ToggleGameSetPanel() {
    if (m_pGameSetPanel == nullptr) return;
    if (!m_pGameSetPanel->IsVisible()) {
        m_pGameSetPanel->SetZ(kGameSetPanelDepth);
        m_pGameSetPanel->Show();
    } else {
        m_pGameSetPanel->Hide();
    }
    m_pGameSetPanel->Refresh();
}

// ---------------------------------------------------------------- layout

void CMyMainGame::RelayoutTilePool() {
    // Slots may still be null, since the view can be resized before the pool is filled.
    for (int i = 0; i < kLaidSprites; ++i)
        if (m_apTilePool[i] != nullptr) m_apTilePool[i]->UpdateView();
}

// Half the size is added to the left and top edges, so a scene that does not start at 0 is still
// centred: left 100 and right 901 give 100 + 400 = 500, the odd unit being dropped.
void CMyMainGame::CentreClaimAnimation() {
    if (m_pClaimAnimation == nullptr) return;
    RECT rc{};
    GetSceneRect(&rc);
    PlaceRefreshed(m_pClaimAnimation, rc.left + (rc.right - rc.left) / 2, rc.top + (rc.bottom - rc.top) / 2);
}

// Places everything anew from the scene rectangle. Parts that do not exist are skipped, so it can
// run at any stage of creation. The flag is up only during the base class's layout and is down
// again for the steps that follow here.
void CMyMainGame::OnResize() {
    m_bInResize = true;
    CMJMainGame::OnResize();
    m_bInResize = false;
    RECT rc{};
    GetSceneRect(&rc);
    const int L = rc.left;
    const int T = rc.top;
    const int W = rc.right - rc.left;
    const int H = rc.bottom - rc.top;
    // The tile metrics are set from the new size before the UpdateView calls below, so that no
    // tile is laid out by the old ones.
    InitTileMetrics(W, H);

    PlaceRefreshed(m_pGameSetPanel, L + W / 2, T + H / 2);
    PlaceRefreshed(m_pResultPanel, L + W / 2, T + H / 2);
    for (int p = 0; p < 4; ++p) {
        BaseObject* pMarker = m_apHuMarker[p];
        // A hidden marker is not moved and keeps its old place, so code that shows one later has
        // to set its position itself.
        if (pMarker == nullptr || !pMarker->IsVisible()) continue;
        const POINT pt = GetSeatAnchor(p);
        pMarker->SetPos(pt.x, pt.y);
        pMarker->SetZ(kHuMarkerDepth);
        ShowAndRefresh(pMarker, true);
    }
    // With T = 0 and H = 768 this is 334 - 35 = 299. For a scene 1024 wide from 0, the dice with
    // even index stand at x = 479 and those with odd index at 545, so 0 and 2 share a place, as do
    // 1 and 3.
    const int nDiceY = T + (H - 99) / 2 - 35;
    for (int i = 0; i < 4; ++i)
        if (m_apDice[i] != nullptr) m_apDice[i]->SetPos(L + W / 2 + (i % 2 == 0 ? -33 : 33), nDiceY);

    RelayoutTilePool();
    // The second bound keeps the index inside the four hands even if the chair count is larger.
    // Only slot 0 of each hand, the drawn tile, is updated here, and only while it is visible.
    for (int p = 0; p < m_nChairCount && p < 4; ++p) {
        CMJTileSprite* pDrawn = m_apHand[p][0];
        if (pDrawn != nullptr && pDrawn->IsVisible()) pDrawn->UpdateView();
    }
    for (int nChair = 0; nChair < m_nChairCount; ++nChair)
        if (CMJPlayerBoard* pBoard = BoardOfChair(nChair)) pBoard->Layout();
    CentreClaimAnimation();

    // Positions are centres, so half the button's size is taken off as well as the margin. A
    // button 40 wide in a scene 1024 wide from 0 gets x = 1024 - 20 - 12 = 992 and ends 12 short
    // of the right edge.
    if (m_pBtnVoice != nullptr)
        PlaceRefreshed(m_pBtnVoice, L + W - m_pBtnVoice->GetWidth() / 2 - 12,
                       T + H - m_pBtnVoice->GetHeight() / 2 - 5);
    // This one touches the right edge and ends 30 above the bottom.
    if (m_pBtnWelfare != nullptr)
        PlaceRefreshed(m_pBtnWelfare, L + W - m_pBtnWelfare->GetWidth() / 2,
                       T + H - 30 - m_pBtnWelfare->GetHeight() / 2);
    PlaceRefreshed(m_pNotHuRiffPicture, L + W / 2, T + H / 2 + 80);
    PlaceRefreshed(m_pBtnWildGang, L + W / 2 + 50, T + H / 2 + 197);
    PlaceRefreshed(m_pBtnNoWildGang, L + W / 2 - 105, T + H / 2 + 197);
    RedrawAll();
    // Logged after all placing, because the line reads positions back from the objects themselves.
    WriteLog("%s", FormatLayoutLine().c_str());
    // The moment the table first stands, on the monotonic clock, for the start-up measurement.
    if (!m_bTableShownLogged) {
        m_bTableShownLogged = true;
        WriteLog("table shown: t=%.1f ms", MonotonicMilliseconds());
    }
}

// Gathers the whole layout into one log line. An outside tool reads it, so the names and the order
// of the fields are a format to keep. A missing object gives zeros instead of dropping its field,
// which keeps the line's shape the same at every stage.
std::string CMyMainGame::FormatLayoutLine() {
    RECT rc{};
    CGameFrame::GetMainGameRect(&rc);
    const int W = GetViewWidth();
    int nClass = 800;
    // The class is the largest of 1024, 1366 and 1600 that the width reaches, so a large screen
    // 1440 wide reports 1366. A screen that does not count as large reports 800 whatever its
    // width.
    if (mjsprite::IsLargeScreen(W, rc)) nClass = W >= 1600 ? 1600 : (W >= 1366 ? 1366 : 1024);
    double fw = 0.0;
    double fh = 0.0;
    // The first pool tile stands for the face size of them all; if it is missing or of another
    // class, the size stays 0.
    if (auto* pSprite = dynamic_cast<CMyCardSprite*>(m_apTilePool[0])) pSprite->GetOwnFaceSize(&fw, &fh);
    int anMargins[5] = {};
    CMyCardSprite::GetMarginsFor(GetViewHeight(), anMargins);
    auto at = [](BaseObject* p, int k) {
        if (p == nullptr) return 0;
        return static_cast<int>(k == 0 ? p->GetX() : p->GetY());
    };
    // The rectangle of a button: left, top, right, bottom.
    auto edge = [](BaseObject* p, int k) {
        if (p == nullptr) return 0;
        // The index must be 0 to 3, as it is used on the array unchecked.
        const double d[] = {p->GetLeft(), p->GetTop(), p->GetRight(), p->GetBottom()};
        return static_cast<int>(d[k]);
    };
    // The auto-play button rides on the tool panel, which starts slid out: its
    // place with the panel slid in (where the show button slides it).
    int nAutoX = at(m_pBtnAutoPlay, 0);
    if (m_pSkillPanel != nullptr && m_pBtnAutoPlay != nullptr) {
        RECT rcScene{};
        GetSceneRect(&rcScene);
        // The button is moved by the distance the panel still has to slide. With the scene at 0,
        // the panel at -120 and the button at -60, the shift is 3 - (-117) = 120 and the reported
        // x is 60. A panel already at the scene's left edge gives a shift of 0.
        nAutoX += static_cast<int>(rcScene.left + 3.0) - static_cast<int>(m_pSkillPanel->GetLeft() + 3.0);
    }
    // The pass button supplies the size for the whole action bar, just as its position is reported
    // as the bar's.
    const int nPitch = m_pBtnPass != nullptr ? static_cast<int>(m_pBtnPass->GetWidth()) : 0;
    const int nHeight = m_pBtnPass != nullptr ? static_cast<int>(m_pBtnPass->GetHeight()) : 0;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    // Without a context of the expected class, chi is reported as not allowed.
    const bool bChi = pContext != nullptr && pContext->IsChiAllowed();
    TextObject* pResult = m_pResultPanel != nullptr ? m_pResultPanel->GetBackground() : nullptr;
    // The voice box's size: a tool outside places the box and its phrase rows from it.
    const int nBoxW = m_pVoiceBox != nullptr ? static_cast<int>(m_pVoiceBox->GetWidth()) : 0;
    const int nBoxH = m_pVoiceBox != nullptr ? static_cast<int>(m_pVoiceBox->GetHeight()) : 0;
    // The options panel's board and the sizes its rows and buttons are placed
    // by, and the frame's settings button that opens it.
    auto size = [](BaseObject* p, int k) {
        if (p == nullptr) return 0;
        return static_cast<int>(k == 0 ? p->GetWidth() : p->GetHeight());
    };
    CMyGameSetPanel* pSet = m_pGameSetPanel;
    BaseObject* pSetBody = pSet != nullptr ? pSet->GetBody() : nullptr;
    BaseObject* pSetBox = pSet != nullptr ? pSet->GetBox(CMyGameSetPanel::kQuickCatch) : nullptr;
    BaseObject* pSetOk = pSet != nullptr ? pSet->GetOkButton() : nullptr;
    BaseObject* pSetClose = pSet != nullptr ? pSet->GetCloseButton() : nullptr;
    CGameFrameApp* pApp = GetApplication();
    // The frame and its buttons belong to the application, not to this view, so each step of the
    // chain may be null and then gives zero rectangles.
    CGameFrame* pFrame = pApp != nullptr ? pApp->GetGameFrame() : nullptr;
    BaseObject* pSettings = pFrame != nullptr ? pFrame->GetSettingsButton() : nullptr;
    BaseObject* pClose = pFrame != nullptr ? pFrame->GetCloseButton() : nullptr;
    char szLine[640];
    // Arguments and format must be changed together, in the same order. The casts to long match
    // %ld whatever type the rectangle's fields have. A line longer than the buffer would be cut,
    // still with its terminator.
    std::snprintf(
        szLine, sizeof szLine,
        "table layout: rect=%ld,%ld,%ld,%ld screen=%d,%d class=%d fw=%g fh=%g margins=%d,%d,%d,%d,%d "
        "bar=%d,%d pitch=%d height=%d chi=%d gang=%d,%d nogang=%d,%d result=%d,%d start=%d,%d "
        "voice=%d,%d,%d,%d vbox=%d,%d auto=%d,%d skill=%d,%d options=%d,%d check=%d,%d ok=%d,%d close=%d,%d "
        "settings=%d,%d,%d,%d ask=%d,%d,%d,%d frameclose=%d,%d,%d,%d",
        static_cast<long>(rc.left), static_cast<long>(rc.top), static_cast<long>(rc.right),
        static_cast<long>(rc.bottom), W, GetViewHeight(), nClass, fw, fh, anMargins[0], anMargins[1],
        anMargins[2], anMargins[3], anMargins[4], at(m_pBtnPass, 0), at(m_pBtnPass, 1), nPitch, nHeight,
        bChi ? 1 : 0, at(m_pBtnWildGang, 0), at(m_pBtnWildGang, 1), at(m_pBtnNoWildGang, 0),
        at(m_pBtnNoWildGang, 1), pResult != nullptr ? static_cast<int>(pResult->GetWidth()) : 0,
        pResult != nullptr ? static_cast<int>(pResult->GetHeight()) : 0, at(m_pBtnStartGame, 0),
        at(m_pBtnStartGame, 1), edge(m_pBtnVoice, 0), edge(m_pBtnVoice, 1), edge(m_pBtnVoice, 2),
        edge(m_pBtnVoice, 3), nBoxW, nBoxH, nAutoX, at(m_pBtnAutoPlay, 1), at(m_pBtnShowSkill, 0),
        at(m_pBtnShowSkill, 1), size(pSetBody, 0), size(pSetBody, 1), size(pSetBox, 0), size(pSetBox, 1),
        size(pSetOk, 0), size(pSetOk, 1), size(pSetClose, 0), size(pSetClose, 1), edge(pSettings, 0),
        edge(pSettings, 1), edge(pSettings, 2), edge(pSettings, 3), edge(m_pBtnAskCardView, 0),
        edge(m_pBtnAskCardView, 1), edge(m_pBtnAskCardView, 2), edge(m_pBtnAskCardView, 3), edge(pClose, 0),
        edge(pClose, 1), edge(pClose, 2), edge(pClose, 3));
    return szLine;
}

// ---------------------------------------------------------------- music and volumes

void CMyMainGame::StartBackgroundMusic() {
    // Brings the music in line with the player's options, which means stopping it as well as
    // starting it. It can be called after any change of settings: when the music already is as the
    // options want it, only the mute is set again.
    MusicModule* pMusic = GetMusicModule();
    CMyGameApp* pApp = GetMyApp();
    if (pMusic == nullptr || pApp == nullptr) return;
    // Silence and the music option are separate. With both on, the music is still started and runs
    // muted, so lifting the silence later needs no new start.
    const BOOL bSilent = pApp->m_nKeepSilence != 0 ? TRUE : FALSE;
    pMusic->SetMuted(bSilent);
    if (pApp->m_nBKMusic != 0) {
        // Already playing: a second settings change does not start it twice.
        // A song plays on channel 0, the song player's.
        if (pMusic->IsChannelPlaying(m_hMusicChannel) != 0) return;
        // The mute is lifted while the channel is opened and given its volume, and put back only
        // afterwards.
        if (bSilent) pMusic->SetMuted(FALSE);
        m_hMusicChannel = pMusic->PlaySound(kMusicName, kMusicLoops, nullptr);
        // The volume belongs to the channel, so it can be set only once PlaySound has returned the
        // handle.
        pMusic->SetChannelAttribute(m_hMusicChannel, kMusicVolumeAttribute, m_fMusicVolume);
        if (bSilent) pMusic->SetMuted(TRUE);
        WriteLog("music: started channel=%lu playing=%d", static_cast<unsigned long>(m_hMusicChannel),
                 pMusic->IsChannelPlaying(m_hMusicChannel) != 0 ? 1 : 0);
        return;
    }
    // The music may be a song, whose channel is 0: it is stopped while it plays.
    if (m_hMusicChannel == 0 && pMusic->IsChannelPlaying(0) == 0) return;
    // The mute is lifted around the stop in the same way as around the start.
    if (bSilent) pMusic->SetMuted(FALSE);
    pMusic->StopChannel(m_hMusicChannel);
    if (bSilent) pMusic->SetMuted(TRUE);
    WriteLog("music: stopped channel=%lu playing=%d", static_cast<unsigned long>(m_hMusicChannel),
             pMusic->IsChannelPlaying(m_hMusicChannel) != 0 ? 1 : 0);
    // Cleared only after the log line, which still needs the old handle. With 0 here, the next
    // call with the music off returns early unless a song is playing on channel 0.
    m_hMusicChannel = 0;
}

// The base class handles the click first, and the button's state is read after that. The sliders
// are filled only when the button has ended up down, so each opening starts from the stored
// percentages.
void CMyMainGame::OnVolumeButton() {
    CMJMainGame::OnVolumeButton();
    if (m_pBtnVolume == nullptr || !m_pBtnVolume->IsDown()) return;
    CMyGameApp* pApp = GetMyApp();
    if (pApp == nullptr) return;
    // A stored value outside 0-100 leaves the slider where it was.
    if (m_pMusicSlider != nullptr) m_pMusicSlider->SetValue(pApp->m_nBKVolume);
    if (m_pEffectSlider != nullptr) m_pEffectSlider->SetValue(pApp->m_nSoundVolume);
}

// The base class acts on the slider first; then its value is kept as the stored percentage. Only
// the member changes here, and the ini file follows when SaveGameSettings runs.
void CMyMainGame::OnMusicSlider() {
    CMJMainGame::OnMusicSlider();
    CMyGameApp* pApp = GetMyApp();
    if (pApp != nullptr && m_pMusicSlider != nullptr) pApp->m_nBKVolume = m_pMusicSlider->GetValue();
}

void CMyMainGame::OnEffectSlider() {
    CMJMainGame::OnEffectSlider();
    CMyGameApp* pApp = GetMyApp();
    if (pApp != nullptr && m_pEffectSlider != nullptr) pApp->m_nSoundVolume = m_pEffectSlider->GetValue();
}
