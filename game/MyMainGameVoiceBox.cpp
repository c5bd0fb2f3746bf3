// This game's quick chat on the table view: the voice box with its phrase
// list, the voice button's visibility, and the chat line that is spoken when
// it equals a phrase and shown in the speaker's chat bubble.
#include <cstdio>
#include <cstring>

#include "engine/controls/Button.h"
#include "engine/controls/richtext/FormPanel.h"
#include "engine/core/EngineMsg.h"
#include "engine/graphics/PictureData.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PlayerRecord.h"
#include "framework/panels/SubSystem.h"
#include "game/MyMainGame.h"
#include "game/MyMainGameWords.h"
#include "game/MyPhraseList.h"
#include "game/MyPlayerBoard.h"
#include "game/MyQuickChat.h"
#include "util/YskUtil.h"

namespace {

constexpr DWORD kVoiceCloseNotice = 80001177;
constexpr DWORD kPhrasePickNotice = 80000078;
constexpr DWORD kBoxObjectFlag = 0x100;
constexpr double kBoxDepth = 50000.0;
constexpr int kPhraseWidth = 170;
constexpr int kPhraseHeight = 22;
constexpr int kPhraseFontSize = 13;
constexpr COLORREF kPhraseColorKey = 0xffffff;
constexpr COLORREF kPhraseTextColor = 0;
// The list sits this much below the box's centre.
constexpr int kListDrop = 16;
// A player's own chat line; other kinds are system lines.
constexpr DWORD kPlayerChatKind = 8;
constexpr DWORD kChatTextOffset = 36;

DWORD ReadWord(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

}  // namespace

void CMyMainGame::CreateVoiceBox() {
    auto* pBox = new FormPanel();
    AddObject(pBox);
    m_pVoiceBox = pBox;
    ImageInfo back;
    GetImageInfo(&back, "语音框新", 0);
    pBox->CreateBackground(back.nWidth, back.nHeight, &back);
    pBox->SetTopmost();
    pBox->AddFlags(kBoxObjectFlag);
    pBox->SetZ(kBoxDepth);
    pBox->SetDraggable(true);

    MsgRecord close;
    MakeMsgRecord(&close, GetId(), kVoiceCloseNotice, 0, 0);
    m_pBtnVoiceClose = CreateButton("X", &close, nullptr, 1, 0, 4);
    if (m_pBtnVoiceClose != nullptr) {
        m_pBtnVoiceClose->SetPos(pBox->GetRight() - 20, pBox->GetTop() + 23);
        m_pBtnVoiceClose->SetZ(pBox->GetZ());
        pBox->AttachChild(m_pBtnVoiceClose, kFollowAll);
    }
    CreatePhraseList();
    // The box stays open when the focus moves on; only its buttons close it.
    pBox->UnbindEvent(EM_KILL_FOCUS);
    if (m_pPhraseList != nullptr) pBox->AttachChild(m_pPhraseList, kFollowAll);
    // Closed until the voice button opens it.
    pBox->Hide();
    pBox->Refresh();
}

void CMyMainGame::CreatePhraseList() {
    if (m_pPhraseList == nullptr) {
        auto* pList = new CMyPhraseList();
        AddObject(pList);
        pList->Create(kPhraseWidth, kPhraseHeight, kPhraseFontSize, kPhraseColorKey);
        pList->SetTopmost();
        pList->SetZ(kBoxDepth);
        pList->SetOpacity(0.0);
        // The side panel hides the list by this name after sending a phrase.
        pList->SetName(kQuickPhraseListName);
        m_pPhraseList = pList;
    }
    BaseObject* pPanels = FindObjectByName(kSubSystemName);
    if (pPanels == nullptr) return;
    const auto& phrases = QuickChatPhrases();
    for (int i = 0; i < kQuickChatPhraseCount; ++i) {
        const CString& phrase = phrases[static_cast<size_t>(i)];
        char szCaption[64];
        std::snprintf(szCaption, sizeof szCaption, "%d.%s", i + 1, phrase.GetString());
        MsgRecord click;
        MakeMsgRecord(&click, pPanels->GetId(), kPhrasePickNotice,
                      reinterpret_cast<uintptr_t>(phrase.GetString()),
                      reinterpret_cast<uintptr_t>(static_cast<BaseObject*>(m_pPhraseList)));
        m_pPhraseList->AddItem(szCaption, &click, kPhraseTextColor);
    }
}

void CMyMainGame::ShowVoiceButton(int bShow) {
    if (m_pBtnVoice == nullptr) return;
    CGameFrameApp* pApp = GetApplication();
    const bool bLookOn = pApp == nullptr || pApp->IsLookOn();
    if (bShow != 0 && !bLookOn)
        m_pBtnVoice->Show();
    else
        m_pBtnVoice->Hide();
    m_pBtnVoice->Refresh();
}

void CMyMainGame::ToggleVoiceBox() {
    if (m_pVoiceBox == nullptr) return;
    if (m_pVoiceBox->IsVisible()) {
        m_pVoiceBox->Hide();
        m_pVoiceBox->Refresh();
        return;
    }
    SetKeyboardFocus(m_pVoiceBox->GetId());
    if (m_pBtnVoice != nullptr)
        m_pVoiceBox->SetPos(m_pBtnVoice->GetRight() - m_pVoiceBox->GetWidth() / 2 + 10,
                            m_pBtnVoice->GetTop() - m_pVoiceBox->GetHeight() / 2);
    if (m_pPhraseList != nullptr) {
        m_pPhraseList->SetPos(m_pVoiceBox->GetX(), m_pVoiceBox->GetY() + kListDrop);
        // A phrase sent last time hid the list; a new opening shows it again.
        m_pPhraseList->Show();
    }
    m_pVoiceBox->Show();
    m_pVoiceBox->Refresh();
}

void CMyMainGame::CloseVoiceBox() {
    if (m_pVoiceBox == nullptr || !m_pVoiceBox->IsVisible()) return;
    m_pVoiceBox->Hide();
    m_pVoiceBox->Refresh();
}

void CMyMainGame::OnChatLine(const BYTE* pBody, DWORD nLength) {
    if (pBody == nullptr || nLength < kChatTextOffset) return;
    if (ReadWord(pBody + 8) != kPlayerChatKind) return;
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    const DWORD dwSender = ReadWord(pBody);
    PlayerRecord* pRecord = pApp->FindUserRecord(dwSender);
    // Lookers-on chat in the side panel only.
    if (pRecord == nullptr || pRecord->GetLookOn() != 0) return;

    // The text ends at its NUL or at the end of the body, whichever comes first.
    const char* pText = reinterpret_cast<const char*>(pBody + kChatTextOffset);
    const size_t nRoom = nLength - kChatTextOffset;
    const void* pNul = std::memchr(pText, 0, nRoom);
    size_t nText = pNul != nullptr ? static_cast<size_t>(static_cast<const char*>(pNul) - pText) : nRoom;
    // Only what follows the first '>' (the sender's style prefix) is said.
    if (const void* pGt = std::memchr(pText, '>', nText)) {
        const size_t nSkip = static_cast<size_t>(static_cast<const char*>(pGt) - pText) + 1;
        pText += nSkip;
        nText -= nSkip;
    }
    // The line end: the last two bytes, never more than the text has.
    nText -= nText < 2 ? nText : 2;
    const CString text(pText, static_cast<int>(nText));

    // A sender without a chair at this table gets neither voice nor bubble.
    const int nSeat = pApp->GetUserSeat(dwSender);
    if (nSeat < 0 || nSeat >= m_nChairCount) return;
    const int nPosition = ChairToPosition(nSeat);
    if (nPosition < 0 || nPosition > 3) return;
    const int nPhrase = FindQuickChatPhrase(text.GetString(), text.GetLength());
    if (nPhrase >= 0) {
        const bool bFemale = pRecord->Int<PlayerRecord::kOffWord68>() != 0;
        CString name(bFemale ? "female_chat_" : "male_chat_");
        name += QuickChatPhrases()[static_cast<size_t>(nPhrase)];
        name += ".ogg";
        const DWORD hChannel = PlaySound(name, 1, nullptr);
        WriteLog("chat voice: %s channel=%lu", name.GetString(), static_cast<unsigned long>(hChannel));
    }
    if (auto* pBoard = dynamic_cast<CMyPlayerBoard*>(m_apBoard[nPosition])) pBoard->ShowChatBubble(text);
}

void CMyMainGame::ShowChatBubbles(const char* pszText) {
    for (CMJPlayerBoard* pBoard : m_apBoard)
        if (auto* pMine = dynamic_cast<CMyPlayerBoard*>(pBoard)) pMine->ShowChatBubble(pszText);
}
