// The view's dispatchers of its own notices (timed notices, buttons,
// animation ends, own hand tiles) and the handlers of the own standing
// tiles: the discard click, the chi and gang picks, the right-drag reorder.
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/InputState.h"
#include "engine/graphics/PictureObject.h"
#include "framework/app/GameFrameApp.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJMainGameWords.h"
#include "mjclient/MJRowSprites.h"
#include "mjclient/MJTileSprite.h"
#include "platform/win/Gdi.h"
#include "platform/win/WinDefs.h"
#include "platform/win/Window.h"

namespace {

// The timed notices of the replacement draws (record in parameter 1).
constexpr DWORD kNoticeGangDraw = 80001113;
constexpr DWORD kNoticeFlowerDraw = 80001114;
// Buttons without a name in the header.
constexpr DWORD kNoticeHu = NM_MJ_HU;
constexpr DWORD kNoticeQuit = 80001144;
constexpr DWORD kNoticeResultContinue = 80001145;
constexpr DWORD kNoticeContinueReady = 80001146;
// Animation ends: the drawn tile arrived, the wild effect played once.
constexpr DWORD kNoticeDrawArrived = 80001160;
constexpr DWORD kNoticeWildEffectDone = 80001165;
// The sort picture fades out by this step once it reached the hand.
constexpr double kSortFadeStep = -0.05;
// A tile lifted for a right-drag stands above the rest of the row.
constexpr double kDragDepth = 2900.0;
constexpr double kLookOnHoverOpacity = 0.8;

void HideAndRefresh(BaseObject* pObject) {
    if (pObject == nullptr) return;
    pObject->Hide();
    pObject->Refresh();
}

// A tile the player may click or drag: standing and not dimmed.
bool IsClickable(const CMJTileSprite* p) {
    return p != nullptr && p->m_bDisabled == 0 && p->m_bInHandRow != 0;
}

// The face carries the tile's picture; the opacity of a looked-on hover goes there.
void SetTileOpacity(CMJTileSprite* p, double dOpacity) {
    if (p->m_pFace != nullptr)
        p->m_pFace->SetOpacity(dOpacity);
    else
        p->SetOpacity(dOpacity);
    p->Refresh();
}

}  // namespace

// ---------------------------------------------------------------- timed notices

DWORD CMJMainGame::OnTimerNotice(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 1;
    switch (pRecord->message) {
        case NM_MJ_DICE_DONE:
            if (m_apDice[0] != nullptr && m_apDice[1] != nullptr) {
                HideAndRefresh(m_apDice[0]);
                HideAndRefresh(m_apDice[1]);
            }
            PlaySoundByName("SndDice");
            break;
        case NM_MJ_DICE_PAIR_DONE: {
            const int nFirst = pRecord->param1 == 1 ? 0 : (pRecord->param1 == 2 ? 2 : -1);
            if (nFirst >= 0 && m_apDice[nFirst] != nullptr && m_apDice[nFirst + 1] != nullptr) {
                HideAndRefresh(m_apDice[nFirst]);
                HideAndRefresh(m_apDice[nFirst + 1]);
            }
            RelayoutAllRows();
            break;
        }
        case NM_MJ_DEAL_SEAT:
            OnTileThrown(static_cast<int>(pRecord->param1));
            break;
        case NM_MJ_DEAL_DONE:
            OnDealShown();
            break;
        case kNoticeGangDraw:
        case kNoticeFlowerDraw:
            OnReplacementDraw(pRecord);
            break;
        default:
            break;
    }
    return 1;
}

// ---------------------------------------------------------------- buttons

DWORD CMJMainGame::OnButtonNotice(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 1;
    const DWORD id = pRecord->message;
    // A claim pressed by hand ends the own auto-play first.
    if (id >= NM_MJ_CHI && id <= NM_MJ_PASS && m_bAutoPlay) OnAutoPlayButton();
    switch (id) {
        case NM_MJ_START_GAME:
            OnStartButton();
            break;
        case NM_MJ_ASK_CARD_VIEW:
            OnAskViewHandButton();
            break;
        case NM_MJ_CHI:
            OnChiButton();
            break;
        case NM_MJ_PENG:
            OnPengButton();
            break;
        case NM_MJ_GANG:
            OnGangButton();
            break;
        case kNoticeHu:
            OnHuButton();
            break;
        case NM_MJ_PASS:
            OnPassButton();
            break;
        case NM_MJ_VOLUME:
            OnVolumeButton();
            break;
        case NM_MJ_MUSIC_SWITCH:
            ToggleMusic();
            break;
        case NM_MJ_EFFECT_SWITCH:
            ToggleEffects();
            break;
        case NM_MJ_SORT:
            OnSortButton();
            break;
        case NM_MJ_AUTO_PLAY:
            OnAutoPlayButton();
            break;
        case NM_MJ_HIDE_SKILL:
            SlideSkillPanel(FALSE);
            break;
        case NM_MJ_SHOW_SKILL:
            SlideSkillPanel(TRUE);
            break;
        case kNoticeQuit:
            // Closing follows the main window's own quit flow.
            PostMessage(GetAppMainWindow(), WM_CLOSE, 0, 0);
            break;
        case kNoticeResultContinue:
            OnResultContinue();
            break;
        case kNoticeContinueReady:
            OnContinueAndReady();
            break;
        case NM_MJ_VOLUME_PANEL_FOCUS: {
            // Parameter 2: the input record of the click (x and y first).
            const auto* pInput = reinterpret_cast<const InputState*>(pRecord->param2);
            if (pInput != nullptr) OnVolumePanelClick(pInput->x, pInput->y);
            break;
        }
        case NM_MJ_MUSIC_SLIDER:
            OnMusicVolumeSlider();
            break;
        case NM_MJ_EFFECT_SLIDER:
            OnEffectVolumeSlider();
            break;
        default:
            break;
    }
    return 1;
}

// ---------------------------------------------------------------- animation ends

DWORD CMJMainGame::OnAnimationNotice(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 1;
    switch (pRecord->message) {
        case NM_MJ_TURN_ARROW_STEP:
            StepTurnAnimation(m_anArrowFrames);
            break;
        case NM_MJ_SKILL_SLID_OUT:
            ShowSkillButtons(FALSE);
            break;
        case NM_MJ_SKILL_SLID_IN:
            ShowSkillButtons(TRUE);
            break;
        case kNoticeDrawArrived: {
            CMJTileSprite* pDrawn = m_apHand[kOwnPosition][kRowDrawnPlace];
            if (pDrawn == nullptr) break;
            RedrawHand(kOwnPosition);
            if (IsWildTile(pDrawn->m_nTile) && HasWildTiles()) ShowWildTileEffect();
            break;
        }
        case NM_MJ_SORT_PARTICLES_DONE:
            m_bSorting = 0;
            break;
        case NM_MJ_SORT_ARRIVED: {
            // A tile drawn after the sort began stays the drawn one.
            const int nFirst = m_nSortFirst == 0 && HasDrawnTile(kOwnPosition) ? 0 : 1;
            SortTiles(m_apHand[kOwnPosition], nFirst, LastStandingIndex(kOwnPosition));
            RedrawHand(kOwnPosition);
            if (m_pSortHand != nullptr) FadeTo(m_pSortHand, kSortFadeStep, 0.0, 0, nullptr);
            break;
        }
        case kNoticeWildEffectDone:
            HideAndRefresh(m_pWildEffect);
            break;
        default:
            break;
    }
    return 1;
}

// ---------------------------------------------------------------- own hand tiles

DWORD CMJMainGame::OnHandTileNotice(MsgRecord* pRecord) {
    if (pRecord == nullptr) return 0;
    auto* pSprite = reinterpret_cast<CMJTileSprite*>(pRecord->param1);
    // Only a standing own tile; anything else goes back to the caller. The
    // sprite must be one of the view's own: the parameter is only an address.
    bool bOwn = false;
    for (const CMJTileSprite* p : m_apTilePool) bOwn = bOwn || (p != nullptr && p == pSprite);
    if (!bOwn || pSprite->m_nSeat != kOwnPosition || pSprite->m_nPlace != TP_HAND || pSprite->m_nMeld != 0)
        return 0;
    switch (pRecord->message) {
        case NM_MJ_LOOKON_TILE_ENTER:
            SetTileOpacity(pSprite, kLookOnHoverOpacity);
            PlaySoundByName("SndDe");
            return 1;
        case NM_MJ_LOOKON_TILE_LEAVE:
            SetTileOpacity(pSprite, 1.0);
            return 1;
        case NM_MJ_TILE_ENTER:
            if (pSprite->m_bHighlighted) return 0;
            // At most one own tile stands raised under the pointer.
            for (CMJTileSprite* p : m_apHand[kOwnPosition]) {
                if (p == nullptr || p == pSprite || p->m_nPlace != TP_HAND || !p->m_bHighlighted) continue;
                p->m_bHighlighted = 0;
                p->UpdateView();
            }
            pSprite->m_bHighlighted = 1;
            pSprite->UpdateView();
            PlaySoundByName("SndDe");
            return 1;
        case NM_MJ_TILE_LEAVE: {
            // A leave without pointer movement is the engine's own, not the player's.
            const auto* pInput = reinterpret_cast<const InputState*>(pRecord->param2);
            if (pInput != nullptr && pInput->dx == 0 && pInput->dy == 0) return 0;
            pSprite->m_bHighlighted = 0;
            pSprite->UpdateView();
            PlaySoundByName("SndDe");
            return 1;
        }
        case NM_MJ_TILE_CHOICE2:
            OnHandTileGangPick(pSprite);
            return 1;
        case NM_MJ_TILE_CHOICE3:
            OnHandTileChiPick(pSprite);
            return 1;
        case NM_MJ_TILE_DISCARD:
            OnHandTileDiscard(pSprite);
            return 1;
        case NM_MJ_TILE_RBUTTON_DOWN:
            OnHandTileDragStart(pSprite);
            return 1;
        case NM_MJ_TILE_RBUTTON_DRAG: {
            const auto* pInput = reinterpret_cast<const InputState*>(pRecord->param2);
            if (pInput == nullptr) {
                OnHandTileDrag(pSprite, nullptr);
            } else {
                const POINT pt{pInput->x, pInput->y};
                OnHandTileDrag(pSprite, &pt);
            }
            return 1;
        }
        case NM_MJ_TILE_RBUTTON_UP:
            OnHandTileDrop(pSprite);
            return 1;
        default:
            // The click while a peng waits, and the tiles without an action.
            return 1;
    }
}

void CMJMainGame::OnHandTileDiscard(CMJTileSprite* pSprite) {
    CGameFrameApp* pApp = GetApplication();
    if (pApp != nullptr && pApp->IsLookOn()) return;
    if (m_bAutoPlay) OnAutoPlayButton();
    if (!IsClickable(pSprite)) return;
    if (IsFlowerTile(pSprite->m_nTile))
        SendFlower(pSprite->m_nIndex);
    else
        DiscardTile(pSprite->m_nIndex);
}

void CMJMainGame::OnHandTileChiPick(CMJTileSprite* pSprite) {
    CGameFrameApp* pApp = GetApplication();
    if ((pApp != nullptr && pApp->IsLookOn()) || !IsClickable(pSprite)) return;
    pSprite->m_bSelected = !pSprite->m_bSelected;
    pSprite->UpdateView();
    int anSelected[32];
    if (GetSelectedTiles(anSelected) == 2) SendChiTake();
}

void CMJMainGame::OnHandTileGangPick(CMJTileSprite* pSprite) {
    CGameFrameApp* pApp = GetApplication();
    if ((pApp != nullptr && pApp->IsLookOn()) || !IsClickable(pSprite)) return;
    pSprite->m_bSelected = !pSprite->m_bSelected;
    pSprite->UpdateView();
    int anSelected[32];
    if (GetSelectedTiles(anSelected) != 1) return;
    const int nTile = anSelected[0];
    int anSame[32];
    FindSameKindTiles(nTile, anSame);
    const int nPlace = FindTileIndex(kOwnPosition, anSame[0]);
    if (anSame[0] == -1 || nPlace < 0 || nPlace >= MJ_ROW_PLACES) return;
    const CMJTileSprite* pFirst = m_apHand[kOwnPosition][nPlace];
    if (pFirst == nullptr) return;
    // Its partners standing: a concealed gang; lying in a peng: an added one.
    if (pFirst->m_nMeld == 0)
        SendGangKind2(nTile);
    else if (pFirst->m_nMeld == kMeldPeng)
        SendGangKind3(nTile);
}

void CMJMainGame::OnHandTileDragStart(CMJTileSprite* pSprite) {
    CGameFrameApp* pApp = GetApplication();
    if ((pApp != nullptr && pApp->IsLookOn()) || GetClickMode() != 0 || !IsClickable(pSprite)) return;
    pSprite->SetZ(kDragDepth);
    pSprite->Refresh();
}

void CMJMainGame::OnHandTileDrag(CMJTileSprite* pSprite, const POINT* pPoint) {
    CGameFrameApp* pApp = GetApplication();
    if ((pApp != nullptr && pApp->IsLookOn()) || GetClickMode() != 0 || !IsClickable(pSprite) ||
        pPoint == nullptr)
        return;
    RECT r{};
    GetHandRect(kOwnPosition, &r);
    if (!PtInRect(&r, *pPoint)) {
        // Leaving the row ends the drag where the tile was last.
        OnHandTileDrop(pSprite);
        return;
    }
    pSprite->SetPos(pPoint->x, r.bottom - m_aTileMetrics[1] / 2 - 10);
    pSprite->Refresh();
}

void CMJMainGame::OnHandTileDrop(CMJTileSprite* pSprite) {
    CGameFrameApp* pApp = GetApplication();
    if ((pApp != nullptr && pApp->IsLookOn()) || GetClickMode() != 0 || !IsClickable(pSprite)) return;
    RECT r{};
    GetHandRect(kOwnPosition, &r);
    const int nTo = HitTestOwnHand(pSprite->m_nIndex, static_cast<int>(pSprite->GetLeft()),
                                   static_cast<int>(pSprite->GetTop() - r.top));
    MoveHandTile(pSprite->m_nIndex, nTo);
    PlaySoundByName("SndDe");
}
