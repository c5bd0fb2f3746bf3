// The end of a hand on this game's table: the hu mark and a burst of sparks
// over each winner, the per-seat summary in the chat and the result window.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/PictureData.h"
#include "engine/graphics/PictureObject.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PeerText.h"
#include "game/MyMainGame.h"
#include "game/MyResultPanel.h"
#include "mjclient/GameContext.h"
#include "net/ByteBuffer.h"

namespace {

constexpr double kHuMarkDepth = 5000.0;
constexpr double kSparkDepth = 5001.0;
// Five strips of the spark picture, ten sparks each.
constexpr int kSparkStrips = 5;
constexpr int kSparksPerStrip = 10;
constexpr int kSparkStripWidth = 20;
constexpr DWORD kSparkInterval = 30;
// Round-result words of the score and silver changes, one per chair.
constexpr DWORD kScoreChangeWord = 40;
constexpr DWORD kSilverChangeWord = 48;
constexpr int kOwnColour = 255;
constexpr int kOtherColour = 0x232224 + 255;
// The column the summary's values start at, counted in bytes.
constexpr int kSummaryColumn = 20;

int ResultInt(const BYTE* pResult, DWORD nLength, DWORD nWord) {
    if (pResult == nullptr || 4 * (nWord + 1) > nLength) return 0;
    return static_cast<int>(MJ_ReadU32(pResult + 4 * nWord));
}

}  // namespace

// ---------------------------------------------------------------- the hu mark and the sparks

void CMyMainGame::ShowHuEffect(int nPosition) {
    if (nPosition < 0 || nPosition > 3) return;
    const POINT pt = GetSeatAnchor(nPosition);
    ImageInfo hu;
    GetImageInfo(&hu, "bit_hu", 0);
    if (m_apHuMarker[nPosition] == nullptr) {
        m_apHuMarker[nPosition] = dynamic_cast<PictureObject*>(CreatePictureObject(&hu));
    }
    if (PictureObject* pMarker = m_apHuMarker[nPosition]) {
        pMarker->SetPos(pt.x, pt.y);
        pMarker->SetZ(kHuMarkDepth);
        pMarker->Show();
        pMarker->Refresh();
    }
    // The sparks scatter over the mark's size: without the mark there is
    // nothing to scatter over (and nothing to divide by).
    const int W = static_cast<int>(hu.nWidth);
    const int H = static_cast<int>(hu.nHeight);
    ImageInfo sparks;
    GetImageInfo(&sparks, "bit_particular", 0);
    if (W > 0 && H > 0 && sparks.pPicture != nullptr) {
        for (int j = 0; j < kSparkStrips * kSparkStripWidth; j += kSparkStripWidth) {
            ImageInfo strip = sparks;
            strip.nSrcX = sparks.nSrcX + j;
            strip.nWidth = kSparkStripWidth;
            for (int k = 0; k < kSparksPerStrip; ++k) ThrowSpark(strip, pt, W, H, k);
        }
    }
    PlaySoundByName("SndWin");
}

void CMyMainGame::ThrowSpark(const ImageInfo& strip, POINT pt, int W, int H, int k) {
    BaseObject* pSpark = CreatePictureObject(&strip);
    if (pSpark == nullptr) return;
    pSpark->SetPos(pt.x + std::rand() % W - W / 2, pt.y + std::rand() % H - H / 2);
    pSpark->SetZ(kSparkDepth);
    const int t = std::rand() % 30 + 1;
    const int d = std::rand() % 4 + 1;
    const int x0 = static_cast<int>(pSpark->GetX());
    const int y1 = static_cast<int>(pSpark->GetY()) - d * t;
    // Each spark runs in a group of its own, so that it is destroyed as soon
    // as its rise and fade are over instead of staying in the tree for good.
    BeginActionGroup();
    ShowLater(pSpark, TRUE, nullptr);
    // The later sparks of a strip start lower and stay bright for longer.
    pSpark->SetPos(pSpark->GetX(), pSpark->GetY() + (100 * d * k) / 30);
    pSpark->SetOpacity(1.0 + (10.0 / 3.0) * k / t - 1.0 / t);
    MoveTo(pSpark, x0, y1, d, 0.0, 0.0, nullptr);
    FadeTo(pSpark, -1.0 / t, 0.0, kSparkInterval, nullptr);
    NextActionGroup();
    DestroyLater(pSpark, nullptr);
    EndActionGroup();
}

// ---------------------------------------------------------------- the summary

void CMyMainGame::AppendRoundSummary() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    DWORD nLength = 0;
    auto* pContext = dynamic_cast<CGameContext*>(GetGameContext());
    const BYTE* pResult = pContext != nullptr ? pContext->GetRoundResult(&nLength) : nullptr;
    const BOOL bSilver = pApp->IsSilverRoom();
    const int nOwnChair = pApp->GetMySeat();
    char szLine[256];
    pApp->AddChatSystemText("\r\n");
    std::snprintf(szLine, sizeof szLine, " <c=%d><size=14>===本局结束===\r\n", 0);
    pApp->AddChatSystemText(szLine);
    for (int c = 0; c < m_nPlayerCount && c < 4; ++c) {
        const int nColour = c == nOwnChair ? kOwnColour : kOtherColour;
        const DWORD nWord = (bSilver ? kSilverChangeWord : kScoreChangeWord) + static_cast<DWORD>(c);
        const int nValue = ResultInt(pResult, nLength, nWord);
        const char* pszUnit = bSilver ? "两" : "分";
        const CString strName = pApp->GetSeatName(c);
        // The name is another player's text: shown as text, never as markup.
        std::snprintf(szLine, sizeof szLine, " <c=%d>[%s]", nColour, MJ_EscapeRichText(strName).GetString());
        pApp->AddChatSystemText(szLine);
        // The fill counts the name as typed, so the values line up.
        const int nFill = kSummaryColumn - (static_cast<int>(std::strlen(strName.GetString())) + 2);
        for (int i = 0; i <= nFill; ++i) pApp->AddChatSystemText(" ");
        std::snprintf(szLine, sizeof szLine, nValue >= 0 ? "<c=%d>+%d %s\r\n" : "<c=%d>%d %s\r\n", nColour,
                      nValue, pszUnit);
        pApp->AddChatSystemText(szLine);
    }
    pApp->AddChatSystemText("\r\n");
}

// ---------------------------------------------------------------- the result window

void CMyMainGame::ShowResultPanel(const BYTE* pResult, DWORD nLength) {
    if (m_pResultPanel == nullptr) return;
    // A record the window refuses leaves it as it was.
    if (!m_pResultPanel->SetResult(pResult, nLength)) return;
    m_pResultPanel->Show();
    m_pResultPanel->Refresh();
}

void CMyMainGame::OnBaseSilverNotice(int nBase) {
    // In a hand the base is that hand's; the next result names the next one.
    IGameContext* pContext = GetGameContext();
    if (m_pResultPanel == nullptr || nBase <= 0 || (pContext != nullptr && pContext->IsPlaying())) return;
    m_pResultPanel->SetBaseStake(nBase);
}
