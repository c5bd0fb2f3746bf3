// Building the table view: every object is made once, when the frame adds the
// view to the scene, and lives as long as the view.
#include "engine/controls/Button.h"
#include "engine/controls/Tooltip.h"
#include "engine/core/EngineMsg.h"
#include "engine/core/MusicModule.h"
#include "engine/graphics/PictureObject.h"
#include "engine/graphics/TextObject.h"
#include "framework/app/GameFrameApp.h"
#include "mjclient/DigitCounter.h"
#include "mjclient/GameContextInterface.h"
#include "mjclient/MJMainGame.h"
#include "mjclient/MJPlayerBoard.h"
#include "mjclient/MJTileSprite.h"
#include "mjclient/VolumeSlider.h"

namespace {

// The depths are tuned against each other: volume panel 9998, skill panel and sliders 9999,
// buttons and slogan 10000, clock 10500. A panel and the controls attached to it need different
// values, so moving one constant means checking its neighbours.
constexpr double kButtonDepth = 10000.0;
constexpr double kClockDepth = 10500.0;
constexpr double kDiceDepth = 5000.0;
constexpr double kSkillPanelDepth = 9999.0;
constexpr double kVolumePanelDepth = 9998.0;
constexpr double kSliderDepth = 9999.0;
constexpr double kSloganDepth = 10000.0;
constexpr double kSortHandRaise = 3000.0;
constexpr int kTooltipWidth = 120;
constexpr DWORD kClockAlignment = 2;
// The skill panel's slide buttons keep their own visibility when it moves.
constexpr DWORD kSlideButtonLink = 0x3C0EB;
constexpr int kStartVolume = 50;

}  // namespace

// The order matters in two places. The buttons must exist before the panels take them as children,
// and the sprite pool must be filled before BuildAndShowWall, because the places of the wall hold
// sprites of that pool.
void CMJMainGame::OnCreate() {
    CreateClock();
    CreateInputHook();
    CGameFrameApp* pApp = GetApplication();
    // Without an application the table is laid out for four seats, one for each screen position.
    CreatePlayerBoards(pApp != nullptr ? pApp->GetSeatCount() : 4);
    CreateDice();
    CreateTileSprites();
    CreateActionButtons();
    CreateToolButtons();
    CreateReplay();
    CreateSloganPictures();
    LoadViewSettings();
    // A client that joins a running hand keeps what the table shows.
    IGameContext* pContext = GetGameContext();
    // No context counts as no running hand, so the rows are cleared and a fresh wall is shown in
    // that case too.
    if (pContext == nullptr || !pContext->IsPlaying()) {
        ClearSeatRows();
        BuildAndShowWall();
    }
    StartBackgroundMusic();
}

// Makes one button of the view, with the common sounds and depth. The click record names the
// notice that a press sends. The button is added to the view before Create runs, and the view's
// fields only point to it.
Button* CMJMainGame::CreateButton(const char* pszImage, const MsgRecord* pClick, const char* pszTip,
                                  int /*nTag*/, DWORD dwStyle, DWORD dwBodyFlags) {
    auto* pButton = new Button();
    AddObject(pButton);
    ImageInfo image;
    GetImageInfo(&image, pszImage, 0);
    pButton->Create(&image, pClick, dwStyle, dwBodyFlags);
    pButton->SetSound(kSoundEnter, "SndTouchButton");
    pButton->SetSound(kSoundPress, "SndHitButton");
    pButton->SetZ(kButtonDepth);
    // A null text means no tooltip object at all. Both button tables below pass null.
    if (pszTip != nullptr) {
        auto* pTip = new Tooltip();
        AddObject(pTip);
        pTip->Attach(pButton, pszTip, kTooltipWidth);
    }
    return pButton;
}

void CMJMainGame::CreateClock() {
    ImageInfo hand;
    GetImageInfo(&hand, "clock_hand_big", 0);
    // The field is null when the created object is not a picture, so code that turns the hand has
    // to allow for that.
    m_pClockHand = dynamic_cast<PictureObject*>(CreatePictureObject(&hand));
    m_pClock = new CDigitCounter();
    AddObject(m_pClock);
    m_pClock->CreateDigits("digit_Clock_big", kClockAlignment);
    m_pClock->SetZeroPad(TRUE);
    m_pClock->SetZ(kClockDepth);
    m_pClock->Refresh();
}

// Makes an otherwise plain object whose only task is to receive mouse presses for the whole view.
// Returns its id, or 0 when it could not be made, in which case nothing is bound.
DWORD CMJMainGame::CreateInputHook() {
    BaseObject* pHook = CreateObject();
    if (pHook == nullptr) return 0;
    // This has to come before the two bindings: they name no object and apply to the current
    // capture object.
    SetCaptureObject(pHook->GetId());
    MsgRecord rec;
    // One record serves both mouse buttons with parameters of 0, so the parameters do not tell a
    // left press from a right one.
    MakeMsgRecord(&rec, GetId(), NM_MJ_INPUT_HOOK, 0, 0);
    BindOnCaptureObject(EM_RBUTTON_DOWN, &rec);
    BindOnCaptureObject(EM_LBUTTON_DOWN, &rec);
    return pHook->GetId();
}

void CMJMainGame::CreatePlayerBoards(int nCount) {
    // The count is the full number of chairs, even when the loop passes over one of them. It is
    // therefore not the number of boards made.
    m_nPlayerCount = nCount;
    for (int nChair = 0; nChair < nCount; ++nChair) {
        const int nPosition = ChairToPosition(nChair);
        // Without the own seat one chair has no screen position yet.
        if (nPosition < 0 || nPosition > 3) continue;
        auto* pBoard = new CMJPlayerBoard();
        // Boards are stored by screen position, not by chair. With fewer than four seats some
        // positions get no board here, which is why SendFlower tests the pointer before using it.
        m_apBoard[nPosition] = pBoard;
        AddObject(pBoard);
        pBoard->CreateBoard(nPosition);
    }
}

void CMJMainGame::CreateDice() {
    ImageInfo dice;
    GetImageInfo(&dice, "dice1_00", 0);
    // The loop variable is a reference to the array element, so the assignment fills m_apDice
    // itself. A die that cannot be made leaves a null there and the others are still created.
    for (PictureObject*& pDice : m_apDice) {
        pDice = dynamic_cast<PictureObject*>(CreatePictureObject(&dice));
        if (pDice == nullptr) continue;
        pDice->SetZ(kDiceDepth);
        pDice->Refresh();
    }
}

// Fills the pool from which the wall, rows, plates and rivers draw their sprites. Moving a tile on
// the table means moving a pointer to one of these, not making a new object.
void CMJMainGame::CreateTileSprites() {
    for (CMJTileSprite*& pSprite : m_apTilePool) {
        pSprite = new CMJTileSprite();
        AddObject(pSprite);
        pSprite->Reset();
        // TP_FREE marks a sprite that no table place holds. CheckTable reports a free sprite found
        // at a place, and equally a sprite with another value that stands nowhere.
        pSprite->m_nPlace = TP_FREE;
        pSprite->Hide();
        pSprite->Refresh();
    }
}

void CMJMainGame::CreateActionButtons() {
    struct Made {
        const char* pszImage;
        DWORD dwNotice;
        // A pointer to member lets each row name the field that receives its button, so a new
        // button needs only a new row and a field.
        Button* CMJMainGame::*pField;
    };
    static constexpr Made kButtons[] = {
        {"btn_StartGame", NM_MJ_START_GAME, &CMJMainGame::m_pBtnStartGame},
        {"btn_AskCardView", NM_MJ_ASK_CARD_VIEW, &CMJMainGame::m_pBtnAskCardView},
        {"btn_Guo_big", NM_MJ_PASS, &CMJMainGame::m_pBtnPass},
        {"btn_Hu_big", NM_MJ_HU, &CMJMainGame::m_pBtnHu},
        {"btn_Gang_big", NM_MJ_GANG, &CMJMainGame::m_pBtnGang},
        {"btn_Peng_big", NM_MJ_PENG, &CMJMainGame::m_pBtnPeng},
        {"btn_Chi_big", NM_MJ_CHI, &CMJMainGame::m_pBtnChi},
    };
    for (const Made& m : kButtons) {
        MsgRecord rec;
        // The record is addressed to the view itself, and the notice code alone says which button
        // was pressed.
        MakeMsgRecord(&rec, GetId(), m.dwNotice, 0, 0);
        this->*m.pField = CreateButton(m.pszImage, &rec, nullptr, 1, 0, 0);
    }
}

namespace {

// A canvas of the picture's size with the picture drawn over all of it.
TextObject* MakePanel(GameObject* pOwner, const char* pszImage) {
    // The picture's size is needed first, because the canvas is created with exactly that width
    // and height. A null result is handed on, and the callers test for it.
    ImageInfo image;
    pOwner->GetImageInfo(&image, pszImage, 0);
    TextObject* pPanel = pOwner->CreateTextObject(image.nWidth, image.nHeight, kTextObjectKey);
    if (pPanel != nullptr) pPanel->DrawImage(&image, 0, 0, 0, 0, 0.0, 1.0);
    return pPanel;
}

}  // namespace

// Makes the seven tool buttons, then the two panels that carry them, then the volume sliders. The
// panels attach buttons through the member fields, so the button loop has to run first.
void CMJMainGame::CreateToolButtons() {
    struct Made {
        const char* pszImage;
        DWORD dwNotice;
        Button* CMJMainGame::*pField;
    };
    static constexpr Made kButtons[] = {
        {"btn_AutoPlay", NM_MJ_AUTO_PLAY, &CMJMainGame::m_pBtnAutoPlay},
        {"btn_Volume", NM_MJ_VOLUME, &CMJMainGame::m_pBtnVolume},
        {"btn_VolumeOn", NM_MJ_MUSIC_SWITCH, &CMJMainGame::m_pBtnMusic},
        {"btn_VolumeOn", NM_MJ_EFFECT_SWITCH, &CMJMainGame::m_pBtnEffects},
        {"btn_Sort", NM_MJ_SORT, &CMJMainGame::m_pBtnSort},
        {"btn_HideSkill", NM_MJ_HIDE_SKILL, &CMJMainGame::m_pBtnHideSkill},
        {"btn_ShowSkill", NM_MJ_SHOW_SKILL, &CMJMainGame::m_pBtnShowSkill},
    };
    for (const Made& m : kButtons) {
        MsgRecord rec;
        MakeMsgRecord(&rec, GetId(), m.dwNotice, 0, 0);
        this->*m.pField = CreateButton(m.pszImage, &rec, nullptr, 1, 0, 0);
    }

    // The test keeps a panel that already exists. Without it a second call would replace the
    // pointer while the old panel stayed in the view.
    if (m_pSkillPanel == nullptr) {
        m_pSkillPanel = MakePanel(this, "bit_skillbk");
        if (m_pSkillPanel != nullptr) {
            m_pSkillPanel->SetTopmost();
            m_pSkillPanel->SetZ(kSkillPanelDepth);
            // These three follow the panel in everything, so hiding or moving it takes them along.
            // The hide and show buttons get the narrower link instead.
            for (Button* pButton : {m_pBtnAutoPlay, m_pBtnVolume, m_pBtnSort})
                if (pButton != nullptr) m_pSkillPanel->AttachChild(pButton, LINK_FOLLOW_ALL);
            for (Button* pButton : {m_pBtnHideSkill, m_pBtnShowSkill})
                if (pButton != nullptr) m_pSkillPanel->AttachChild(pButton, kSlideButtonLink);
        }
    }

    // Without its button the volume panel could not be opened, so neither the panel nor the
    // sliders are made and their fields stay as they were.
    if (m_pBtnVolume == nullptr) return;
    m_pVolumePanel = MakePanel(this, "bit_volumebk");
    if (m_pVolumePanel == nullptr) return;
    m_pVolumePanel->SetTopmost();
    m_pVolumePanel->SetZ(kVolumePanelDepth);
    // The panel has to accept focus for it to lose it again. That loss is sent to the view as
    // NM_MJ_VOLUME_PANEL_FOCUS, which tells it that the player has turned elsewhere.
    m_pVolumePanel->SetFocusable(true);
    m_pVolumePanel->BindEvent(EM_KILL_FOCUS, GetId(), NM_MJ_VOLUME_PANEL_FOCUS, 0, 0);
    for (Button* pButton : {m_pBtnMusic, m_pBtnEffects})
        if (pButton != nullptr) m_pVolumePanel->AttachChild(pButton, LINK_FOLLOW_ALL);

    // Both sliders share one track picture and one thumb picture, looked up once before the loop.
    ImageInfo track;
    ImageInfo thumb;
    GetImageInfo(&track, "slider_bk", 0);
    GetImageInfo(&thumb, "slider_bar", 0);
    struct Made2 {
        DWORD dwNotice;
        // Distance from the panel's left edge. With the panel's left at 300, the music slider
        // stands at 356 and the effect slider at 460, both 151 below the panel's top.
        double dx;
        CVolumeSlider* CMJMainGame::*pField;
    };
    static constexpr Made2 kSliders[] = {
        {NM_MJ_MUSIC_SLIDER, 56.0, &CMJMainGame::m_pMusicSlider},
        {NM_MJ_EFFECT_SLIDER, 160.0, &CMJMainGame::m_pEffectSlider},
    };
    for (const Made2& m : kSliders) {
        auto* pSlider = new CVolumeSlider();
        this->*m.pField = pSlider;
        AddObject(pSlider);
        MsgRecord rec;
        MakeMsgRecord(&rec, GetId(), m.dwNotice, 0, 0);
        pSlider->Create(&track, &thumb, 1, &rec, kStartVolume, 1);
        pSlider->SetZ(kSliderDepth);
        // The position is worked out from where the panel stands now and set before attaching.
        // From then on the link moves the slider with the panel.
        pSlider->SetPos(m_pVolumePanel->GetLeft() + m.dx, m_pVolumePanel->GetTop() + 151.0);
        m_pVolumePanel->AttachChild(pSlider, LINK_FOLLOW_ALL);
    }
}

void CMJMainGame::CreateSloganPictures() {
    m_pSlogan = MakePanel(this, "bit_slogan");
    if (m_pSlogan != nullptr) m_pSlogan->SetZ(kSloganDepth);
    ImageInfo sort;
    GetImageInfo(&sort, "bit_SortHand", 0);
    m_pSortHand = dynamic_cast<PictureObject*>(CreatePictureObject(&sort));
    if (m_pSortHand != nullptr) {
        // This value goes to MoveZ, not SetZ: it raises the picture from the depth it has, and is
        // not to be compared with the depth constants.
        m_pSortHand->MoveZ(kSortHandRaise);
        m_pSortHand->Refresh();
    }
}

void CMJMainGame::StartBackgroundMusic() {
    MusicModule* pMusic = GetMusicModule();
    // Channel 0 stands for no music when there is no music module.
    m_hMusicChannel = pMusic != nullptr ? pMusic->PlaySound("SndBKMusic", 10000, nullptr) : 0;
}
