// This game's buttons beside the generic claim bar, the short animation
// shown when a peng or a gang is made at the table, and the generic claim
// steps wrapped with that animation and with this game's rules: a wild tile
// used in another seat's peng multiplies that seat, a concealed gang of the
// riff reference tile's kind is the kind-4 gang, and the chi choice hides
// and brings back the peng with a wild tile as well.
#include "engine/controls/Button.h"
#include "engine/core/LinkFlags.h"
#include "engine/core/ObjectFlags.h"
#include "engine/graphics/PictureObject.h"
#include "framework/app/GameFrameApp.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "mjclient/GameCodes.h"
#include "mjclient/GameContext.h"
#include "net/ByteBuffer.h"
#include "rules/MJTiles.h"

namespace {

// The second decision button shows, hides and refreshes with the first.
constexpr DWORD kFollowVisibility = LF_HIDE | LF_SHOW | LF_REFRESH;
constexpr double kClaimAnimationDepth = 52000.0;

// Action codes of the claim bar and their offers.
constexpr int kActionPeng = 1;
constexpr int kActionSuo = 6;
// Voice codes: the chi button.
constexpr int kVoiceChi = 8;

// A completion body: the acting chair and the two own tiles of the set.
constexpr DWORD kTakenBytes = 36;
constexpr DWORD kGangBytes = 48;
constexpr DWORD kChiBytes = 16;
constexpr int kTakenChair = 3;
constexpr int kTakenOwn1 = 6;
constexpr int kTakenOwn2 = 7;

void HideNow(BaseObject* pObject) {
    if (pObject == nullptr) return;
    pObject->Hide();
    pObject->Refresh();
}

}  // namespace

// ---------------------------------------------------------------- buttons

void CMyMainGame::CreateActionButtons() {
    CMJMainGame::CreateActionButtons();
    auto make = [this](const char* pszImage, DWORD dwNotice, const char* pszTip, DWORD dwBodyFlags) {
        MsgRecord click;
        MakeMsgRecord(&click, GetId(), dwNotice, 0, 0);
        return CreateButton(pszImage, &click, pszTip, 1, 0, dwBodyFlags);
    };
    m_pBtnSuo = make("Btn_Suo", kNoticeSuo, nullptr, 0);
    CreateClaimAnimation();
    m_pBtnVoice = make("语音", kNoticeVoiceButton, nullptr, OF_PIXEL_HIT);
    m_pBtnWildGang = make("杠牌", kNoticeWildGang, nullptr, 0);
    m_pBtnNoWildGang = make("不杠", kNoticeWildNoGang, nullptr, 0);
    if (m_pBtnWildGang != nullptr && m_pBtnNoWildGang != nullptr)
        m_pBtnWildGang->AttachChild(m_pBtnNoWildGang, kFollowVisibility);
    m_pBtnWelfare = make("低保", kNoticeWelfare, "银两太少时，领取补助金", OF_PIXEL_HIT);
    // Only a player sees the voice button, only a pending wild tile the
    // decision pair, only an open grant the welfare button.
    HideNow(m_pBtnVoice);
    HideNow(m_pBtnWildGang);
    HideNow(m_pBtnNoWildGang);
    HideNow(m_pBtnWelfare);
}

// ---------------------------------------------------------------- the claim animation

void CMyMainGame::CreateClaimAnimation() {
    if (m_pClaimAnimation != nullptr) return;
    ImageInfo image;
    GetImageInfo(&image, "杠牌动画", 0);
    m_pClaimAnimation = dynamic_cast<PictureObject*>(CreatePictureObject(&image));
    if (m_pClaimAnimation == nullptr) return;
    m_pClaimAnimation->SetTopmost();
    m_pClaimAnimation->SetZ(kClaimAnimationDepth);
    HideNow(m_pClaimAnimation);
}

void CMyMainGame::PlayClaimAnimation(DWORD dwNotice) {
    if (m_pClaimAnimation == nullptr) return;
    const char* pszFrames = nullptr;
    if (dwNotice == kNoticePengAnimEnd) pszFrames = "碰牌动画";
    if (dwNotice == kNoticeGangAnimEnd) pszFrames = "杠牌动画";
    if (pszFrames != nullptr) {
        ImageInfo image;
        GetImageInfo(&image, pszFrames, 0);
        if (image.pPicture != nullptr) m_pClaimAnimation->SetImage(&image, true);
        // A run still playing is replaced: its end would hide the new one.
        StopActionsOf(m_pClaimAnimation->GetId());
        MsgRecord end;
        MakeMsgRecord(&end, GetId(), dwNotice, 0, 0);
        // Frames without delays would never end: the picture goes at once.
        if (m_pClaimAnimation->GetFrameCount() > 1 && m_pClaimAnimation->GetTotalDuration() > 0)
            PlayFrames(m_pClaimAnimation, 1, -1, 0, 0, &end);
        else
            AddDelayedEvent(0, &end);
    }
    m_pClaimAnimation->Show();
    m_pClaimAnimation->Refresh();
}

// ---------------------------------------------------------------- the claim steps

DWORD CMyMainGame::SendGangKind1() {
    const DWORD r = CMJMainGame::SendGangKind1();
    if (r != 0) PlayClaimAnimation(kNoticeGangAnimEnd);
    return r;
}

DWORD CMyMainGame::SendGangKind2(int nTile) {
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nRiff = pContext != nullptr ? pContext->GetRiffTile() : -1;
    const auto dwRule = static_cast<DWORD>(GetTileRuleMode());
    // Three tiles of the riff reference tile's kind make a gang of their own.
    const bool bKind4 = IsTile(nRiff) && IsTile(nTile) && MJ_IsSameKind(nRiff, nTile, dwRule) != 0;
    const DWORD r = bKind4 ? SendGangKind4(nTile) : CMJMainGame::SendGangKind2(nTile);
    if (r != 0) PlayClaimAnimation(kNoticeGangAnimEnd);
    return r;
}

DWORD CMyMainGame::SendGangKind3(int nTile) {
    const DWORD r = RequestAddedGang(nTile);
    if (r != 0) PlayClaimAnimation(kNoticeGangAnimEnd);
    return r;
}

DWORD CMyMainGame::SendPengTake() {
    const DWORD r = CMJMainGame::SendPengTake();
    // A peng may complete four of a kind with a standing tile.
    UpdateGangButton();
    if (r != 0) PlayClaimAnimation(kNoticePengAnimEnd);
    return r;
}

void CMyMainGame::OnPengTakenNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kTakenBytes) return;
    const int nChair = Word(pBody, kTakenChair);
    const int p = ChairToPosition(nChair);
    // A player laid its own peng, with its multiplier, from its reply.
    if (!IsPos(p) || IsOwnCompletion(nChair)) return;
    PlayClaimAnimation(kNoticePengAnimEnd);
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const int nWild = pContext != nullptr ? pContext->GetWildTile1() : -1;
    const auto dwRule = static_cast<DWORD>(GetTileRuleMode());
    if (IsTile(nWild)) {
        const int nWildKind = MJ_GetTileKind(nWild, dwRule);
        // One wild tile or two: the seat is multiplied once.
        for (const int k : {kTakenOwn1, kTakenOwn2}) {
            const int nTile = Word(pBody, k);
            if (IsTile(nTile) && MJ_GetTileKind(nTile, dwRule) == nWildKind) {
                MultiplySeatForTile(p, nWild);
                break;
            }
        }
    }
    CMJMainGame::OnPengTakenNotify(pBody, nLength);
}

void CMyMainGame::OnGangKindNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kGangBytes) return;
    if (dwCode != GN_GANG_KIND1 && dwCode != GN_GANG_KIND2 && dwCode != GN_GANG_KIND3) return;
    const int nChair = Word(pBody, kTakenChair);
    // A player laid its own gang from its reply.
    if (!IsPos(ChairToPosition(nChair)) || IsOwnCompletion(nChair)) return;
    PlayClaimAnimation(kNoticeGangAnimEnd);
    CMJMainGame::OnGangKindNotify(dwCode, pBody, nLength);
}

void CMyMainGame::OnChiNotify(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kChiBytes || !IsPos(ChairToPosition(Word(pBody, kTakenChair)))) return;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    SetClockValue(pContext != nullptr ? pContext->GetClaimSeconds() : 0);
}

void CMyMainGame::OnChiButton() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr || pApp->IsLookOn() || GetTurnFrame() != kOwnArrow || !IsUsable(m_pBtnChi)) return;
    auto setImage = [this](const char* pszImage) {
        ImageInfo image;
        GetImageInfo(&image, pszImage, 0);
        if (image.pPicture != nullptr) m_pBtnChi->SetImage(&image, true);
        m_pBtnChi->Refresh();
    };
    if (m_bChiChoiceReset) {
        // Open the choice: the other claims stand aside while the tiles are picked.
        m_bChiChoiceReset = 0;
        setImage("btn_Xiao_big");
        PlayActionVoice(kOwnPosition, ActionVoiceName(kVoiceChi));
        for (const int nAction : {kActionGang, kActionPeng, kActionPass, kActionSuo})
            ShowActionButton(nAction, FALSE);
        RequestChi();
        MarkChiTiles();
        RedrawHand(kOwnPosition);
        SetClickMode(kModeChi);
        return;
    }
    // Cancel it: pass, and the claims still offered, come back.
    m_bChiChoiceReset = 1;
    setImage("btn_Chi_big");
    ShowActionButton(kActionPass, TRUE);
    for (const int nAction : {kActionPeng, kActionGang, kActionSuo})
        if (m_aClaimOffers[nAction][kOfferAvailable]) ShowActionButton(nAction, TRUE);
    ClearHandMarks();
    RedrawHand(kOwnPosition);
    SetClickMode(0);
}
