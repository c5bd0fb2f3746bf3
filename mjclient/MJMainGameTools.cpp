// The tool panel of the table view (auto-play, volume, sort, the slide
// buttons), the volume panel's switches and sliders, the sort animation with
// its particles, the auto-play state that the relayed table messages switch,
// the waiting picture and the tile style.
#include <cstdio>

#include "engine/controls/Button.h"
#include "engine/core/MusicModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrame.h"
#include "framework/app/GameFrameApp.h"
#include "mjclient/GameContextInterface.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJTileSprite.h"
#include "mjclient/ParticleEffect.h"
#include "mjclient/VolumeSlider.h"

namespace {

constexpr DWORD kMusicVolumeAttribute = 2;
constexpr double kSortRaise = 10000.0;
constexpr double kWaitSoloDepth = 52000.0;

}  // namespace

// Null is accepted and ignored, so callers can pass optional controls without testing them first.
void CMJMainGame::ShowAndRefresh(BaseObject* pObject, bool bShow) {
    if (pObject == nullptr) return;
    if (bShow)
        pObject->Show();
    else
        pObject->Hide();
    pObject->Refresh();
}

// Returns null both for a chair that maps to no position from 0 to 3 and for a position without a
// board, so each caller tests the result before using it.
CMJPlayerBoard* CMJMainGame::BoardOfChair(int nChair) {
    const int nPosition = ChairToPosition(nChair);
    return nPosition >= 0 && nPosition <= 3 ? m_apBoard[nPosition] : nullptr;
}

// ---------------------------------------------------------------- auto-play

void CMJMainGame::OnAutoPlayButton() {
    IGameContext* pContext = GetGameContext();
    CGameFrameApp* pApp = GetApplication();
    if (pContext == nullptr || pApp == nullptr || !pContext->IsPlaying()) return;
    // Only the own chair travels: the server relays it to the table.
    BYTE chair[4];
    const auto dwChair = static_cast<DWORD>(pApp->GetMySeat());
    // The chair goes out as four bytes, lowest first, whatever the byte order of the host: seat 2
    // becomes 02 00 00 00.
    for (int b = 0; b < 4; ++b) chair[b] = static_cast<BYTE>(dwChair >> (8 * b));
    // Either branch only posts a request and leaves m_bAutoPlay alone; the flag changes in
    // SetAutoPlay. Switching off is allowed at any moment of play, while switching on must first
    // pass the lock below.
    if (m_bAutoPlay) {
        PostTableMessage(MJ_TABLE_AUTO_PLAY_OFF, 4, chair, FALSE);
        return;
    }
    const DWORD dwNow = GetTime();
    // A stop time of 0 means no stop is on record, so there is no lock. The unsigned subtraction
    // still gives the true elapsed time when the tick counter has wrapped between the two
    // readings.
    if (m_dwAutoPlayStopTime != 0 && dwNow - m_dwAutoPlayStopTime < kAutoPlayLockMs) {
        // Time left is the lock length minus the time elapsed. Stop minus now may wrap below zero,
        // and adding the lock length brings it back into range. The + 1 keeps the text from ever
        // announcing 0 seconds: 2500 ms left gives 3, and 1 ms left gives 1.
        const DWORD dwSeconds = (m_dwAutoPlayStopTime - dwNow + kAutoPlayLockMs) / 1000 + 1;
        char text[128];
        std::snprintf(text, sizeof text, " <z=kr系统通知> #b您还需要%u秒才能再次开启托管功能!\r\n",
                      dwSeconds);
        pApp->AddChatSystemText(text);
        return;
    }
    PostTableMessage(MJ_TABLE_AUTO_PLAY_ON, 4, chair, FALSE);
}

// Changes the local state and the frame's display only. It sends nothing to the table, leaves the
// board marks to the caller and does not stamp m_dwAutoPlayStopTime, so a reset through
// StartTurnClock or StopTurnClock does not start the lock.
void CMJMainGame::SetAutoPlay(BOOL bOn) {
    m_bAutoPlay = bOn;
    CGameFrameApp* pApp = GetApplication();
    CGameFrame* pFrame = pApp != nullptr ? pApp->GetGameFrame() : nullptr;
    if (pFrame != nullptr) pFrame->ShowAutoPlay(bOn);
}

void CMJMainGame::OnAutoPlayStarted(int nChair) {
    CGameFrameApp* pApp = GetApplication();
    // A looker-on shares the seat number of the player being watched, so the seat test alone is
    // not enough to change this client's own state. The board mark below is set for whichever
    // chair the message names.
    if (pApp != nullptr && nChair == pApp->GetMySeat() && !pApp->IsLookOn()) {
        SetAutoPlay(TRUE);
        pApp->AddChatSystemText(" <m=kr系统通知> #r游戏托管已启动,单击鼠标解除!\r\n");
    }
    if (CMJPlayerBoard* pBoard = BoardOfChair(nChair)) pBoard->ShowAutoPlay(TRUE);
}

void CMJMainGame::OnAutoPlayStopped(int nChair) {
    CGameFrameApp* pApp = GetApplication();
    if (pApp != nullptr && nChair == pApp->GetMySeat() && !pApp->IsLookOn()) {
        // This stamp starts the lock that OnAutoPlayButton checks before it asks for auto-play
        // again.
        m_dwAutoPlayStopTime = GetTime();
        SetAutoPlay(FALSE);
        pApp->AddChatSystemText(" <z=kr系统通知> #b游戏托管已解除!\r\n");
    }
    if (CMJPlayerBoard* pBoard = BoardOfChair(nChair)) pBoard->ShowAutoPlay(FALSE);
}

// ---------------------------------------------------------------- sort

void CMJMainGame::OnSortButton() {
    if (m_bAutoPlay) OnAutoPlayButton();
    IGameContext* pContext = GetGameContext();
    // m_bSorting keeps a second click from starting another run while the hand picture is still
    // travelling. It is set further down, after the last early return, so a refused click leaves
    // it untouched.
    if (pContext == nullptr || !pContext->IsPlaying() || m_bSorting || GetClickMode() != 0 ||
        HasDisabledTile())
        return;
    const int i = LastStandingIndex(kOwnPosition);
    // The index is checked against the row length before it is used on m_apHand.
    if (i < 0 || i >= MJ_ROW_PLACES) return;
    CMJTileSprite* pLast = m_apHand[kOwnPosition][i];
    if (pLast == nullptr || !pLast->IsVisible() || m_pSortHand == nullptr) return;
    PlaySoundByName("SndSort");

    const int nTileWidth = m_aTileMetrics[0];
    const int nTileHeight = m_aTileMetrics[1];
    m_pSortHand->SetOpacity(1.0);
    m_pSortHand->MoveZ(kSortRaise);
    m_pSortHand->SetSize(3.0 * nTileWidth, nTileHeight);
    // The picture starts one tile to the right of the last standing tile and a quarter tile lower.
    // With tiles of 40 by 60 and the last one at (400, 500), it starts at (440, 515).
    m_pSortHand->SetPos(pLast->GetLeft() + nTileWidth, pLast->GetTop() + nTileHeight / 4);
    ShowAndRefresh(m_pSortHand, true);
    m_bSorting = 1;
    // Index 0 counts only while a drawn tile is held; otherwise the row begins at 1. The target
    // tile of the move is picked by the same test, so keep the two in step.
    m_nSortFirst = HasDrawnTile(kOwnPosition) ? 0 : 1;

    // Each particle shows a fifth of the picture's width.
    ImageInfo spark;
    GetImageInfo(&spark, "bit_particular", 0);
    spark.nWidth /= 5;
    // Finished blocks are dropped here, at the next sort. Unfinished ones must stay, because their
    // effect was started with a raw pointer to the block.
    std::erase_if(m_particleBlocks,
                  [](const std::unique_ptr<CParticleBlock>& p) { return p->bFinished != 0; });
    // The block lives on the heap, so its address holds when the vector grows. If the effect does
    // not start, the block is not stored and is freed on return.
    auto pBlock = std::make_unique<CParticleBlock>();
    MsgRecord ended;
    MakeMsgRecord(&ended, GetId(), NM_MJ_SORT_PARTICLES_DONE, 0, 0);
    if (StartParticleEffect(this, pBlock.get(), m_pSortHand->GetId(), &spark, CParticleEffect::Instance(),
                            &ended))
        m_particleBlocks.push_back(std::move(pBlock));

    CMJTileSprite* pTarget = m_apHand[kOwnPosition][HasDrawnTile(kOwnPosition) ? 0 : 1];
    // With the target place empty the picture still moves, to the last tile, so the arrival
    // message is still requested now that m_bSorting is set.
    if (pTarget == nullptr) pTarget = pLast;
    MsgRecord arrived;
    MakeMsgRecord(&arrived, GetId(), NM_MJ_SORT_ARRIVED, 0, 0);
    MoveTo(m_pSortHand, Whole(pTarget->GetLeft()), Whole(pTarget->GetTop() + nTileHeight / 4), 5.0, 3.0, 0.0,
           &arrived);
}

// ---------------------------------------------------------------- volume

void CMJMainGame::OnVolumeButton() {
    if (m_bAutoPlay) OnAutoPlayButton();
    if (m_pBtnVolume == nullptr) return;
    // The button's down state doubles as the record of whether the panel is open.
    if (m_pBtnVolume->IsDown()) {
        m_pBtnVolume->SetDown(false);
        SetKeyboardFocus(0);
        ShowAndRefresh(m_pVolumePanel, false);
        return;
    }
    m_pBtnVolume->SetDown(true);
    if (m_pVolumePanel != nullptr) SetKeyboardFocus(m_pVolumePanel->GetId());
    ShowAndRefresh(m_pVolumePanel, true);
}

void CMJMainGame::OnVolumePanelClick(int x, int y) {
    // A click on the volume button itself is the button's to close.
    if (m_pBtnVolume == nullptr || !m_pBtnVolume->IsVisible() || m_pBtnVolume->HitTest(x, y)) return;
    // Had a click on the button come this far, the button would be up again and OnVolumeButton
    // would reopen the panel instead of closing it.
    m_pBtnVolume->SetDown(false);
    ShowAndRefresh(m_pVolumePanel, false);
}

void CMJMainGame::ToggleMusic() {
    m_bMusicOn = !m_bMusicOn;
    if (m_pBtnMusic == nullptr) return;
    ImageInfo image;
    GetImageInfo(&image, m_bMusicOn ? "btn_VolumeOn" : "btn_VolumeOff", 0);
    // Muting sends 0 to the channel but keeps m_fMusicVolume, so switching on again restores the
    // former level.
    m_pBtnMusic->SetImage(&image, true);
    if (MusicModule* pMusic = GetMusicModule())
        pMusic->SetChannelAttribute(m_hMusicChannel, kMusicVolumeAttribute,
                                    m_bMusicOn ? m_fMusicVolume : 0.0f);
}

void CMJMainGame::ToggleEffects() {
    m_bEffectsOn = !m_bEffectsOn;
    if (m_pBtnEffects == nullptr) return;
    if (m_bEffectsOn) {
        // Unlike the music level, m_fEffectVolume is itself set to 0 when muted, so the level has
        // to be read back from the slider.
        m_fEffectVolume =
            m_pEffectSlider != nullptr ? static_cast<float>(m_pEffectSlider->GetScaledValue()) : 0.0f;
    } else {
        m_fEffectVolume = 0.0f;
    }
    ImageInfo image;
    GetImageInfo(&image, m_bEffectsOn ? "btn_VolumeOn" : "btn_VolumeOff", 0);
    m_pBtnEffects->SetImage(&image, true);
}

void CMJMainGame::OnMusicSlider() {
    if (m_pMusicSlider == nullptr) return;
    m_fMusicVolume = static_cast<float>(m_pMusicSlider->GetScaledValue());
    if (MusicModule* pMusic = GetMusicModule())
        pMusic->SetChannelAttribute(m_hMusicChannel, kMusicVolumeAttribute, m_fMusicVolume);
    // Moving the slider while muted switches the music on. The new level is stored first because
    // ToggleMusic sends m_fMusicVolume to the channel.
    if (!m_bMusicOn) ToggleMusic();
}

void CMJMainGame::OnEffectSlider() {
    if (m_pEffectSlider == nullptr) return;
    m_fEffectVolume = static_cast<float>(m_pEffectSlider->GetScaledValue());
    if (!m_bEffectsOn) ToggleEffects();
}

// ---------------------------------------------------------------- tool panel slide

void CMJMainGame::SlideSkillPanel(BOOL bShow) {
    if (m_bAutoPlay) OnAutoPlayButton();
    if (m_pSkillPanel == nullptr) return;
    RECT rc;
    GetSceneRect(&rc);
    const double w = m_pSkillPanel->GetWidth();
    const double h = m_pSkillPanel->GetHeight();
    const int y = Whole(rc.bottom - h * 0.5 + 2.0);
    // Positions are centres. For a panel 300 wide and a scene starting at 0, slid out gives x =
    // 150, with its left edge on the scene's edge; slid in gives x = -110, which leaves a strip of
    // 40 in view to reach it by.
    const int x = bShow ? Whole(rc.left + w * 0.5) : Whole(rc.left - w * 0.5 + 40.0);
    MsgRecord arrived;
    MakeMsgRecord(&arrived, GetId(), bShow ? NM_MJ_SKILL_SLID_OUT : NM_MJ_SKILL_SLID_IN, 0, 0);
    MoveTo(m_pSkillPanel, x, y, 10.0, 1.0, 0.0, &arrived);
}

void CMJMainGame::ShowSkillButtons(BOOL bSlidOut) {
    // Exactly one of the two buttons is asked to show. Slid out goes with m_pBtnShowSkill, the
    // same pairing ShowSeatButtons sets before it slides the panel out.
    ShowAndRefresh(m_pBtnShowSkill, bSlidOut != 0);
    ShowAndRefresh(m_pBtnHideSkill, bSlidOut == 0);
}

// ---------------------------------------------------------------- waiting picture, tile style

void CMJMainGame::ShowWaitSolo() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp != nullptr && pApp->HasMatchTable()) return;
    // The picture is created once and then reused, since HideWaitSolo only stops and hides it.
    if (m_pWaitSolo == nullptr) {
        ImageInfo image;
        GetImageInfo(&image, "waitsolo", 0);
        m_pWaitSolo = CreatePictureObject(&image);
        if (m_pWaitSolo == nullptr) return;
        m_pWaitSolo->SetZ(kWaitSoloDepth);
        // Show must come before PlaceWaitSolo, which returns at once for an invisible picture.
        m_pWaitSolo->Show();
        PlaceWaitSolo();
    }
    // Shown again while shown: one loop, not two.
    StopActionsOf(m_pWaitSolo->GetId());
    PlayFrames(m_pWaitSolo, 0, -1, 0, 0, nullptr);
    ShowAndRefresh(m_pWaitSolo, true);
}

void CMJMainGame::PlaceWaitSolo() {
    if (m_pWaitSolo == nullptr || !m_pWaitSolo->IsVisible()) return;
    RECT r;
    GetSceneRect(&r);
    const int W = r.right - r.left;
    const int H = r.bottom - r.top;
    // In a scene 600 high with its top at 0, style 0 puts the picture at y = 480 and other styles
    // at 265.
    const int y = m_nTableStyle == 0 ? r.top + 4 * H / 5 : r.top + H / 2 - 35;
    m_pWaitSolo->SetPos(r.left + W / 2, y);
    m_pWaitSolo->Refresh();
}

void CMJMainGame::HideWaitSolo() {
    if (m_pWaitSolo == nullptr) return;
    StopActionsOf(m_pWaitSolo->GetId());
    ShowAndRefresh(m_pWaitSolo, false);
}

void CMJMainGame::SetTileStyle(int nStyle) {
    // Store the style first: ApplyTileStyle and PlaceWaitSolo both read it from the member.
    m_nTableStyle = nStyle;
    ApplyTileStyle();
    RefreshPlayerBoards();
    PlaceWaitSolo();
}

void CMJMainGame::ApplyTileStyle() {
    for (CMJTileSprite* pSprite : m_apTilePool) {
        if (pSprite == nullptr) continue;
        // Sprites hold their own copy of the style, so the whole pool is updated, free sprites
        // included, and each view is rebuilt after its copy changes.
        pSprite->m_nTableStyle = m_nTableStyle;
        pSprite->UpdateView();
    }
}

void CMJMainGame::RefreshPlayerBoards() {
    CGameFrameApp* pApp = GetApplication();
    if (m_nRoundPhase == 0 || pApp == nullptr) return;
    const int nChairs = pApp->GetSeatCount();
    for (int nChair = 0; nChair < nChairs; ++nChair)
        if (CMJPlayerBoard* pBoard = BoardOfChair(nChair)) pBoard->RefreshStateAnimation();
}
