// The welfare grant on this game's table view: the activity's configuration
// and the day's claim count of the own user in the game ini, the 低保 button,
// the offer (dialog or rules box), the claim, and the automatic check after
// a hand. The server decides every claim: the client's tests and counts only
// decide when to ask, and the ini they live in can be edited by the user.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "engine/controls/Button.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/PlayerRecord.h"
#include "game/MyMainGame.h"
#include "game/MyWelfareDlg.h"
#include "mjclient/GameContext.h"
#include "net/ServerConnection.h"
#include "platform/base/Clock.h"
#include "platform/base/Profile.h"
#include "util/YskUtil.h"

namespace {

// The automatic check's fixed silver line (the button's test uses the
// configuration's welfare_line).
constexpr long long kAutoClaimLine = 200;
// A stored configuration younger than this is used as it is.
constexpr int64_t kConfigFreshSeconds = 3600;
constexpr int kDialogWidth = 320;
constexpr int kDialogHeight = 140;
constexpr double kDialogDepth = 80000.0;
// The server's refusal once the day's grants are used up, byte for byte.
constexpr const char* kDailyLimitText = "当日领取已达领取次数上限";
// The four %d are filled by position in RulesText: the welfare line, the line the grant fills up
// to, the claims a day and the claims left today. A change of their order or number here needs the
// same change there.
constexpr const char* kRulesText =
    "1、当您的游戏银两和保险箱的总银两少于%d两时，可以领取补助金到%d两。\r\n2、每天限领%d次。\r\n"
    "3、今天还有%d次领取机会。";
constexpr const char* kNotDueHead = "你不符合领取低保的条件：\r\n";

// The ini's keys of the configuration, by word of the record.
struct ConfigKey {
    const char* pszKey;
    int nWord;
    int nDefault;
};
// Saving and loading both walk this table, so a word missing from it is neither stored nor read
// back. The defaults apply where the ini lacks the key: daily_num 0 makes WelfareDue refuse, and
// record_time 0 makes the configuration stale, so it is asked for again.
constexpr ConfigKey kConfigKeys[] = {
    {"ActID", WelfareConfig::kActId, 0},
    {"status", WelfareConfig::kStatus, 2},
    {"begin_time", WelfareConfig::kBeginTime, 0},
    {"end_time", WelfareConfig::kEndTime, 0},
    {"daily_num", WelfareConfig::kDailyNum, 0},
    {"welfare_line", WelfareConfig::kWelfareLine, 0},
    {"send_line", WelfareConfig::kSendLine, 0},
    {"daily_max", WelfareConfig::kDailyMax, 0},
    {"record_time", WelfareConfig::kRecordTime, 0},
};

int ReadInt(const char* pszSection, const char* pszKey, int nDefault, const CString& path) {
    return static_cast<int>(GetPrivateProfileInt(pszSection, pszKey, nDefault, path));
}

void WriteLong(const char* pszSection, const char* pszKey, long nValue, const CString& path) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%ld", nValue);
    WritePrivateProfileString(pszSection, pszKey, sz, path);
}

void WriteInt(const char* pszSection, const char* pszKey, int nValue, const CString& path) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%d", nValue);
    WritePrivateProfileString(pszSection, pszKey, sz, path);
}

// The day as one integer with the year in the highest digits, so a later day is a larger number
// even across a month or year end. GetTodayClaimCount relies on this when it compares two days
// with a plain >.
int TodayNumber() {
    SYSTEMTIME st{};
    GetLocalTime(&st);
    return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}

// The rules' numbers in the text; the chances left never below 0 (a server
// that lowered daily_num under today's count).
CString RulesText(const char* pszHead, const WelfareConfig& cfg, int nUsed) {
    // Widened before the subtraction so that it cannot overflow, whatever count the ini holds.
    // With 3 claims a day and 5 used, the result is 0 and not -2.
    const long long nLeft = std::max(0LL, static_cast<long long>(cfg.DailyNum()) - nUsed);
    CString text;
    // Variable arguments are not converted to fit %d, so the 64-bit number of claims left is
    // capped and cast to int before it is passed.
    text.Format(kRulesText, cfg.WelfareLine(), cfg.SendLine(), cfg.DailyNum(),
                static_cast<int>(std::min<long long>(nLeft, INT32_MAX)));
    return CString(pszHead) + text;
}

}  // namespace

// ---------------------------------------------------------------- the ini

CString CMyMainGame::GetWelfareConfigSection() {
    CGameFrameApp* pApp = GetApplication();
    CString s;
    s.Format("user_%ld_welfare_cfg", static_cast<long>(pApp != nullptr ? pApp->GetMyUserId() : 0));
    return s;
}

// Kept apart from the configuration section because both hold an ActID key: here it is the
// activity last announced, there the one the stored configuration belongs to. RefreshWelfareConfig
// compares the two.
CString CMyMainGame::GetWelfareLogSection() {
    CGameFrameApp* pApp = GetApplication();
    CString s;
    s.Format("user_%ld_welfare_log", static_cast<long>(pApp != nullptr ? pApp->GetMyUserId() : 0));
    return s;
}

void CMyMainGame::SaveWelfareConfig(const WelfareConfig& cfg) {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    const CString path = pApp->GetAppIniPath();
    const CString section = GetWelfareConfigSection();
    for (const ConfigKey& k : kConfigKeys) WriteLong(section, k.pszKey, cfg.anWords[k.nWord], path);
}

// Without an application cfg stays as the caller made it.
void CMyMainGame::LoadWelfareConfig(WelfareConfig& cfg) {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    const CString path = pApp->GetAppIniPath();
    const CString section = GetWelfareConfigSection();
    for (const ConfigKey& k : kConfigKeys)
        cfg.anWords[k.nWord] = ReadInt(section, k.pszKey, k.nDefault, path);
}

int CMyMainGame::GetLoggedActivityId() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return 0;
    return ReadInt(GetWelfareLogSection(), "ActID", 0, pApp->GetAppIniPath());
}

int CMyMainGame::GetConfigActivityId() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return 0;
    return ReadInt(GetWelfareConfigSection(), "ActID", 0, pApp->GetAppIniPath());
}

// Reading can also write: the first call on a later day stores the new date and a count of 0. If
// the stored date is today or lies ahead of the clock, the stored count stands.
int CMyMainGame::GetTodayClaimCount() {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return 0;
    const CString path = pApp->GetAppIniPath();
    const CString section = GetWelfareLogSection();
    const int nToday = TodayNumber();
    if (nToday > ReadInt(section, "date", 0, path)) {
        WriteInt(section, "date", nToday, path);
        WriteInt(section, "count", 0, path);
        return 0;
    }
    return ReadInt(section, "count", 0, path);
}

// The date goes in with the count; with an older date left in place, the next GetTodayClaimCount
// would set the count back to 0.
void CMyMainGame::SetTodayClaimCount(int nCount) {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    const CString path = pApp->GetAppIniPath();
    const CString section = GetWelfareLogSection();
    WriteInt(section, "date", TodayNumber(), path);
    WriteInt(section, "count", nCount, path);
}

// ---------------------------------------------------------------- the activity and the configuration

void CMyMainGame::OnWelfareActivity(int nActivityId) {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    // Stored before anything else, since ShowWelfareButton and RefreshWelfareConfig read the id
    // back from the ini. An id of 0 is stored too, and from then on ShowWelfareButton refuses to
    // show the button.
    WriteInt(GetWelfareLogSection(), "ActID", nActivityId, pApp->GetAppIniPath());
    if (pApp->IsLookOn() || nActivityId == 0) return;
    ShowWelfareButton(1);
    IGameContext* pContext = GetGameContext();
    // During play the check is left out here, as it may query the safe box and send a claim.
    if (pContext == nullptr || !pContext->IsPlaying()) CheckWelfareOffer();
}

void CMyMainGame::ShowWelfareButton(int bOn) {
    if (m_pBtnWelfare == nullptr) return;
    if (bOn != 0) {
        // Only showing depends on a logged activity; hiding works without one.
        if (GetLoggedActivityId() <= 0) return;
        m_pBtnWelfare->Show();
    } else {
        m_pBtnWelfare->Hide();
    }
    m_pBtnWelfare->Refresh();
}

void CMyMainGame::RefreshWelfareConfig() {
    const int a = GetLoggedActivityId();
    const int c = GetConfigActivityId();
    // A newly announced activity is queried at once, however young the stored configuration is,
    // because that one describes another activity.
    if (a >= 1 && a != c) {
        QueryWelfareConfig(a);
        return;
    }
    WelfareConfig cfg;
    LoadWelfareConfig(cfg);
    const int64_t now = GetCurrentSeconds();
    const int64_t recorded = cfg.RecordTime();
    // A record time ahead of the clock counts as stale, otherwise a clock set back would keep the
    // old configuration in use. With a record time of 10000, the configuration is used as it is up
    // to 13599 and queried again from 13600.
    if (now >= recorded && now - recorded < kConfigFreshSeconds) return;
    QueryWelfareConfig(a);
}

void CMyMainGame::QueryWelfareConfig(int nActivityId) {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    DWORD adwAnswer[WELFARE_CONFIG_SIZE / 4] = {};
    CString strError;
    CServerConnection* pLink = pApp->GetServerLink();
    const BOOL bOk =
        pLink != nullptr && pLink->Request214010(strError, static_cast<DWORD>(nActivityId), adwAnswer);
    WelfareConfig cfg;
    if (bOk)
        for (int i = 0; i < WelfareConfig::kWords; ++i) cfg.anWords[i] = static_cast<int>(adwAnswer[i]);
    // Saved after a failure as well: the stored configuration is then replaced by the values of a
    // newly made WelfareConfig. The save is done before this method returns, so callers can load
    // the result right after RefreshWelfareConfig.
    SaveWelfareConfig(cfg);
    BYTE abRecord[WelfareConfig::kBytes];
    for (int i = 0; i < WelfareConfig::kWords; ++i)
        MJ_WriteU32(abRecord + 4 * i, static_cast<DWORD>(cfg.anWords[i]));
    // The application is told of success and failure alike, and gets the same words that were just
    // saved, packed as 4 bytes each.
    pApp->OnWelfareConfigResult(bOk, strError, nActivityId, abRecord);
}

// ---------------------------------------------------------------- the tests

namespace {

// The shared order of both tests; nLine is the silver line.
int WelfareDue(CMyMainGame* pView, const WelfareConfig& cfg, long long nLine) {
    // The tests on local data come first, so the server is asked for the safe box only when
    // status, count and period all allow a claim. A step that fails gives 0, the same answer as
    // not being due.
    if (cfg.Status() != WelfareConfig::kStatusGranting) return 0;
    if (cfg.DailyNum() <= pView->GetTodayClaimCount()) return 0;
    const int64_t now = GetCurrentSeconds();
    // Both ends belong to the period: a claim is still possible in the second of EndTime itself.
    if (now < cfg.BeginTime() || now > cfg.EndTime()) return 0;
    CGameFrameApp* pApp = pView->GetApplication();
    if (pApp == nullptr) return 0;
    CServerConnection* pLink = pApp->GetServerLink();
    DWORD adwSafeBox[SAFE_BOX_ANSWER_SIZE / 4] = {};
    DWORD nReceived = 0;
    CString strError;
    if (pLink == nullptr || !pLink->OpenSafeBox(strError, adwSafeBox, &nReceived)) return 0;
    // An answer shorter than its 8 words is taken as a failed query: an
    // amount the server did not send is not read as 0.
    if (nReceived < SAFE_BOX_ANSWER_SIZE) return 0;
    PlayerRecord* pOwn = pApp->GetSeatRecord(pApp->GetMySeat());
    if (pOwn == nullptr) return 0;
    // In 64 bits: two large amounts never wrap below the line.
    const long long nTotal =
        static_cast<long long>(pOwn->GetSilver()) + static_cast<long long>(static_cast<int>(adwSafeBox[1]));
    // The total must be strictly below the line. With a line of 200, 150 in silver and 49 in the
    // safe box make 199 and are due, while 150 and 50 are not.
    return nTotal < nLine ? 1 : 0;
}

}  // namespace

int CMyMainGame::CanClaimWelfare(const WelfareConfig& cfg) {
    return WelfareDue(this, cfg, cfg.WelfareLine());
}

// Can differ from CanClaimWelfare for the same user: with a welfare_line of 1000 and a total of
// 500 the button offers the dialog, but this check stays at 0.
int CMyMainGame::IsWelfareDue(const WelfareConfig& cfg) {
    return WelfareDue(this, cfg, kAutoClaimLine);
}

void CMyMainGame::CheckWelfareOffer() {
    RefreshWelfareConfig();
    WelfareConfig cfg;
    LoadWelfareConfig(cfg);
    // This path sends the claim without a dialog; the user learns of it through what
    // OnSilverGrantResult does with the answer.
    if (IsWelfareDue(cfg) != 0) StartWelfareClaim(cfg, 0);
}

void CMyMainGame::StartWelfareClaim(const WelfareConfig& cfg, int /*nFlag*/) {
    ClaimWelfare(cfg.ActId(), 0);
}

// ---------------------------------------------------------------- the offer and the claim

void CMyMainGame::OfferWelfare() {
    RefreshWelfareConfig();
    WelfareConfig cfg;
    LoadWelfareConfig(cfg);
    // Read before the test because the rules text below needs it.
    const int n = GetTodayClaimCount();
    if (CanClaimWelfare(cfg) != 0) {
        ShowWelfareDialog(cfg, 0);
        return;
    }
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    // Each failed test ends up here, a failed safe box query included, so the text gives the
    // general rules and not the reason for the refusal.
    const CString text = RulesText(kNotDueHead, cfg, n);
    pApp->ShowMessageBox(text, nullptr, nullptr, 10, 2, nullptr);
}

CMyWelfareDlg* CMyMainGame::GetWelfareDialog() {
    // The dialog is remembered by id and looked up on each use, so no pointer is kept that could
    // outlive it. One that is already closing counts as gone.
    if (m_dwWelfareDlgId == 0) return nullptr;
    auto* pDlg = dynamic_cast<CMyWelfareDlg*>(FindObjectById(m_dwWelfareDlgId));
    if (pDlg == nullptr || pDlg->IsClosing()) return nullptr;
    return pDlg;
}

void CMyMainGame::ShowWelfareDialog(const WelfareConfig& cfg, int nWord) {
    // One dialog at a time: each could send a claim.
    if (CMyWelfareDlg* pOld = GetWelfareDialog()) pOld->Close();
    m_dwWelfareDlgId = 0;

    RECT r{};
    GetSceneRect(&r);
    auto* pDlg = new CMyWelfareDlg();
    AddObject(pDlg);
    pDlg->Create(this, cfg.ActId(), nWord, kDialogWidth, kDialogHeight);
    pDlg->SetDraggable(true);
    pDlg->SetPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    pDlg->SetZ(kDialogDepth);
    // From here on GetWelfareDialog can find the dialog, which the next ShowWelfareDialog needs in
    // order to close it.
    m_dwWelfareDlgId = pDlg->GetId();

    int n = GetTodayClaimCount();
    // OfferWelfare comes here only with a claim left, but a direct call may not. Then the button
    // is disabled and the text shows 0 claims left.
    if (n >= cfg.DailyNum()) {
        pDlg->DisableClaimButton();
        n = cfg.DailyNum();
    }
    pDlg->SetText(RulesText("", cfg, n));
    pDlg->Show();
    pDlg->Refresh();
}

void CMyMainGame::ClaimWelfare(int nActivityId, int nMode) {
    CGameFrameApp* pApp = GetApplication();
    if (pApp == nullptr) return;
    CServerConnection* pLink = pApp->GetServerLink();
    CString strError;
    DWORD dwWord = 0;
    const BOOL bOk = pLink != nullptr && pLink->Request214000(strError, static_cast<DWORD>(nActivityId),
                                                              static_cast<DWORD>(nMode), &dwWord);
    if (bOk) {
        // The count is read again after the request, so a claim answered after midnight is counted
        // as the first of the new day.
        SetTodayClaimCount(GetTodayClaimCount() + 1);
    } else if (std::strcmp(strError.GetString(), kDailyLimitText) == 0) {
        WelfareConfig cfg;
        LoadWelfareConfig(cfg);
        // The server counts more claims than the ini does, for instance 3 against 1. Raising the
        // local count to the daily number makes WelfareDue refuse for the rest of the day without
        // asking again. Other errors leave the count alone, so a later attempt remains possible.
        SetTodayClaimCount(cfg.DailyNum());
    }
    // Reached on success and on failure; without a server link the result is a failure with an
    // empty error text.
    pApp->OnSilverGrantResult(bOk, strError, nActivityId, nMode, 0, static_cast<int>(dwWord));
}
