/*
 * Decides what becomes of an address given to a web view: a link command, a page to show, or a
 * refusal. Navigate hands each address that passes its length checks to OnBeforeNavigate2; the
 * advert view tries it there as a CUrlCommand first and only then applies the host filter. Old-
 * and new-scheme commands are posted to the view's own window and run later from OnWindowMessage,
 * which opens the browser or navigates the view again. The filter deciphers the host list file
 * with one key shared by the whole process under a mutex. Until that key is set the list reads as
 * empty, and a filtering view refuses every page.
 */
#include "framework/app/WebView.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <mutex>

#include "framework/app/GameFrameApp.h"
#include "framework/app/GameFrameWnd.h"
#include "framework/app/HallExchange.h"
#include "framework/app/HallRecords.h"
#include "framework/app/PlatformUtil.h"
#include "net/LinkSettings.h"
#include "net/PacketCodec.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/base/WebLauncher.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

// Guards the key and its flag as a pair, so no reader sees the flag set beside a half-copied key.
std::mutex g_keyMutex;
BYTE g_key[16] = {};
bool g_hasKey = false;

// Gives -1 for anything but a hex digit, so callers must test the sign before combining two
// digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hands out a copy so that the cipher work runs without holding the mutex. pOut needs 16 bytes and
// stays untouched when there is no key.
bool CopyKey(BYTE* pOut) {
    std::lock_guard<std::mutex> lock(g_keyMutex);
    if (!g_hasKey) return false;
    std::memcpy(pOut, g_key, sizeof g_key);
    return true;
}

// Null becomes an empty text. The cast to unsigned char matters because tolower is undefined for
// negative char values, which bytes above 127 can be.
std::string Lower(const char* psz) {
    std::string s(psz != nullptr ? psz : "");
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool HasPrefixNoCase(const char* psz, const char* pszPrefix) {
    if (psz == nullptr) return false;
    const size_t n = std::strlen(pszPrefix);
    for (size_t i = 0; i < n; ++i) {
        // A text shorter than the prefix fails here, before anything past its terminator is read.
        if (psz[i] == 0) return false;
        if (std::tolower(static_cast<unsigned char>(psz[i])) !=
            std::tolower(static_cast<unsigned char>(pszPrefix[i])))
            return false;
    }
    return true;
}

// Address parsing and list reading share this test, so a name from either side is held to the same
// characters.
bool HostChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

// The command of a posted FM_URL_COMMAND that is never dispatched.
void ReleaseCommand(UINT, WPARAM wParam, LPARAM) {
    delete reinterpret_cast<CUrlCommand*>(wParam);
}

}  // namespace

BOOL MJ_LoadHostListKey(const char* pszIniPath) {
    char hex[80] = {};
    GetPrivateProfileString("ADVERT", "DomainKey", "", hex, sizeof hex, pszIniPath);
    BYTE key[16] = {};
    // The buffer is longer than a key, so an overlong value keeps a length other than 32 and is
    // rejected rather than cut to fit.
    bool ok = std::strlen(hex) == 32;
    for (int i = 0; ok && i < 16; ++i) {
        const int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
        if (hi < 0 || lo < 0) ok = false;
        // The high digit comes first: "1f" gives 1 * 16 + 15 = 31. After a bad pair the byte is
        // meaningless, but ok is already false, which ends the loop and keeps the key from being
        // used.
        key[i] = static_cast<BYTE>(hi * 16 + lo);
    }
    std::memset(hex, 0, sizeof hex);
    if (!ok) {
        WriteLog("[ADVERT] DomainKey is missing or not 32 hex digits: no web host is allowed");
        // A failed load also drops a key that was set earlier, so the old list does not stay in
        // force.
        MJ_SetHostListKey(nullptr);
        return FALSE;
    }
    MJ_SetHostListKey(key);
    std::memset(key, 0, sizeof key);
    return TRUE;
}

void MJ_SetHostListKey(const BYTE* pKey) {
    std::lock_guard<std::mutex> lock(g_keyMutex);
    if (pKey == nullptr) {
        std::memset(g_key, 0, sizeof g_key);
        g_hasKey = false;
        return;
    }
    std::memcpy(g_key, pKey, sizeof g_key);
    g_hasKey = true;
}

BOOL MJ_HasHostListKey() {
    std::lock_guard<std::mutex> lock(g_keyMutex);
    return g_hasKey ? TRUE : FALSE;
}

BOOL MJ_MakeHostRecord(const char* pszHost, BYTE* pRecord) {
    // The cipher step fills the block after the text with zeros: 63 bytes of
    // name and padding make one 64-byte record.
    constexpr DWORD kText = kHostRecordSize - 1;
    // At most 62 characters pass, which leaves at least one zero byte after the name within the 63
    // bytes.
    if (pszHost == nullptr || pRecord == nullptr || std::strlen(pszHost) >= kText) return FALSE;
    BYTE key[16];
    if (!CopyKey(key)) return FALSE;
    BYTE plain[kText] = {};
    std::memcpy(plain, pszHost, std::strlen(pszHost));
    DWORD n = 0;
    // The first pass has no output buffer and only yields the length. The record is written by the
    // second pass, and only when that length is exactly 64, the size pRecord must have.
    BOOL ok = CCipherStep::Transform(key, 128, plain, kText, nullptr, &n, YSK_STEP_CIPHER | 1) &&
              n == kHostRecordSize;
    if (ok) ok = CCipherStep::Transform(key, 128, plain, kText, pRecord, &n, YSK_STEP_CIPHER | 1);
    std::memset(key, 0, sizeof key);
    return ok;
}

// pHost may be null when only validity matters, and it is left unchanged on FALSE. The host comes
// back in lower case, which the comparison in MJ_IsHostInList relies on.
BOOL MJ_WebUrlHost(const char* pszUrl, CString* pHost) {
    if (pszUrl == nullptr) return FALSE;
    const char* rest = nullptr;
    if (HasPrefixNoCase(pszUrl, "http://"))
        rest = pszUrl + 7;
    else if (HasPrefixNoCase(pszUrl, "https://"))
        rest = pszUrl + 8;
    else
        return FALSE;
    // The authority ends where a browser ends it, a backslash included.
    std::string authority(rest, std::strcspn(rest, "/?#\\"));
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    std::string host;
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        // The bracket closes at index 1 in "[]", so the test for less than 2 refuses an empty
        // literal.
        if (close == std::string::npos || close < 2) return FALSE;
        // An address literal: hex digits, ':' and the dots of a mapped IPv4 tail.
        for (size_t i = 1; i < close; ++i)
            if (!std::isxdigit(static_cast<unsigned char>(authority[i])) && authority[i] != ':' &&
                authority[i] != '.')
                return FALSE;
        // The brackets stay part of the host, so a list entry without them does not match it.
        host = authority.substr(0, close + 1);
    } else {
        // Without a port, find gives npos and substr takes the whole authority.
        host = authority.substr(0, authority.find(':'));
        if (host.empty()) return FALSE;
        for (char c : host)
            if (!HostChar(c)) return FALSE;
        // Empty labels are refused before the trailing dot is dropped, so "a." passes as "a" while
        // "a.." fails.
        if (host.front() == '.' || host.find("..") != std::string::npos) return FALSE;
        // A name written with a trailing dot is the same host.
        if (host.back() == '.') host.pop_back();
        if (host.empty()) return FALSE;
    }
    if (pHost != nullptr) *pHost = Lower(host.c_str()).c_str();
    return TRUE;
}

// ---------------------------------------------------------------- CUrlCommand

CUrlCommand::CUrlCommand(CFixHtmlView* pOwner, const char* pszUrl)
    : m_strUrl(pszUrl != nullptr ? pszUrl : ""), m_pOwner(pOwner) {}

BOOL CUrlCommand::StartsWith(const char* pszPrefix) const {
    return HasPrefixNoCase(m_strUrl.GetString(), pszPrefix) ? TRUE : FALSE;
}

BOOL CUrlCommand::IsOldScheme() {
    return StartsWith("kroold:");
}

BOOL CUrlCommand::IsNewScheme() {
    return StartsWith("kronew:");
}

BOOL CUrlCommand::IsBlank() {
    return Lower(m_strUrl.GetString()) == "about:blank" ? TRUE : FALSE;
}

BOOL CUrlCommand::IsHttp() {
    return StartsWith("http:");
}

BOOL CUrlCommand::IsAppScheme() {
    return StartsWith("kroapp:");
}

BOOL CUrlCommand::IsAppCommand(const char* pszName) const {
    CString command;
    command.Format("%s//%s/", "kroapp:", pszName);
    return Lower(m_strUrl.GetString()) == Lower(command.GetString()) ? TRUE : FALSE;
}

// The caller must look at WasPosted afterwards: when it is TRUE the message owns this object,
// otherwise the caller still has to delete it.
BOOL CUrlCommand::Execute() {
    if (IsOldScheme() || IsNewScheme()) {
        HWND h = m_pOwner != nullptr ? m_pOwner->GetHwnd() : nullptr;
        // ReleaseCommand goes along with the message so that the command is freed even if the
        // window never gets to dispatch it.
        m_bPosted =
            h != nullptr && PostMessage(h, FM_URL_COMMAND, reinterpret_cast<WPARAM>(this), 0, ReleaseCommand);
        if (!m_bPosted) WriteLog("web view: a link command found no view to run it");
        // Still answers 1 when posting failed: the link is the program's own and must not go on as
        // a page address.
        return 1;
    }
    if (IsAppScheme()) {
        CGameFrameApp* pApp = CGameFrameApp::GetApp();
        const WPARAM user = pApp != nullptr ? pApp->GetMyUserId() : 0;
        if (IsAppCommand("changeclothing")) {
            PostToHall(HM_CHANGE_CLOTHING, user);
            return 1;
        }
        if (IsAppCommand("becomemember")) {
            PostToHall(HM_BECOME_MEMBER, user);
            return 1;
        }
        // Counts as handled without any action here; the advert view tells its parent about it.
        if (IsAppCommand("memberclose")) return 1;
    }
    // Ordinary addresses and unknown app commands end here and take the normal navigation path.
    return 0;
}

BOOL CUrlCommand::PostToHall(UINT uMsg, WPARAM wParam) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr) return FALSE;
    return pApp->GetHallExchange()->PostToHall(uMsg, wParam, 0);
}

void CUrlCommand::OpenInBrowser(const char* pszUrl, BOOL bSign) {
    if (CGameFrameApp* pApp = CGameFrameApp::GetApp()) pApp->OpenUrlInThread(pszUrl, bSign);
}

// Without an application object the address comes back as it was, unsigned.
CString CUrlCommand::SignUrl(const char* pszUrl, BOOL bSign) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return pApp != nullptr ? pApp->BuildSignedUrl(pszUrl, bSign) : CString(pszUrl);
}

void CUrlCommand::Run() {
    const CString page = ToHttpUrl();
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    // Signing needs an application that is not offline. The host check below applies whether or
    // not the view's own filter is switched on.
    BOOL bSign = pApp != nullptr && !pApp->IsOffline();
    // The user's sign goes only to pages of the allowed hosts.
    if (bSign && (m_pOwner == nullptr || !m_pOwner->IsHostAllowed(page))) bSign = FALSE;
    // A new-scheme page opens in the browser, an old-scheme page in the owning view. The latter
    // passes through Navigate again, this time with the scheme already replaced.
    if (IsNewScheme()) {
        OpenInBrowser(page, bSign);
    } else if (IsOldScheme() && m_pOwner != nullptr) {
        const CString signedUrl = SignUrl(page, bSign);
        m_pOwner->Navigate(signedUrl);
    }
}

CString CUrlCommand::ToHttpUrl() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    CString url(pApp != nullptr ? pApp->GetWebSettings().GetScheme() : CString("https"));
    const int colon = m_strUrl.Find(':');
    if (colon >= 0) url += m_strUrl.Mid(colon);
    return url;
}

// ---------------------------------------------------------------- CFixHtmlView

void CFixHtmlView::Refused(const char* pszUrl, const char* pszWhy) {
    ++m_nRefused;
    // The address may carry a sign: only its length goes to the log.
    WriteLog("web view: navigation refused (%s), address of %u bytes", pszWhy,
             static_cast<unsigned>(pszUrl != nullptr ? std::strlen(pszUrl) : 0));
}

void CFixHtmlView::Navigate(const char* pszUrl, DWORD dwFlags, const char* pszTarget, const char* pszHeaders,
                            const char* pPostData, DWORD nPostLength) {
    if (pszUrl == nullptr || pszUrl[0] == 0) return Refused(pszUrl, "empty address");
    if (std::strlen(pszUrl) > static_cast<size_t>(kMaxViewUrlLength))
        return Refused(pszUrl, "address too long");
    std::vector<BYTE> post;
    if (pPostData != nullptr) {
        // With length 0 the post data must be NUL-terminated text, since its length is measured
        // here.
        const size_t n = nPostLength != 0 ? nPostLength : std::strlen(pPostData);
        post.assign(reinterpret_cast<const BYTE*>(pPostData), reinterpret_cast<const BYTE*>(pPostData) + n);
    }
    BOOL bCancel = FALSE;
    OnBeforeNavigate2(pszUrl, dwFlags, pszTarget, post, pszHeaders, &bCancel);
    // A cancelled navigation leaves the last request and the shown page as they were.
    if (bCancel) return;
    m_lastRequest.strUrl = pszUrl;
    m_lastRequest.dwFlags = dwFlags;
    m_lastRequest.strTarget = pszTarget != nullptr ? pszTarget : "";
    m_lastRequest.strHeaders = pszHeaders != nullptr ? pszHeaders : "";
    m_lastRequest.postData = std::move(post);
    // A blank address completes like a page but leaves the placeholder with none to open.
    if (Lower(pszUrl) == "about:blank") {
        SetPage(std::string());
        OnDocumentComplete(pszUrl);
    } else if (MJ_WebUrlHost(pszUrl, nullptr) && PlatParseWebUrl(pszUrl, nullptr, nullptr)) {
        SetPage(pszUrl);
        OnDocumentComplete(pszUrl);
    } else {
        SetPage(std::string());
        BOOL bGoOn = FALSE;
        OnNavigateError(pszUrl, &bGoOn);
    }
}

void CFixHtmlView::OnBeforeNavigate2(const char* pszUrl, DWORD, const char*, const std::vector<BYTE>&,
                                     const char*, BOOL* pbCancel) {
    // Only ever sets the cancel flag, never clears it, so the caller must start it at FALSE.
    if (m_bFilter && !IsHostAllowed(pszUrl)) {
        if (pbCancel) *pbCancel = TRUE;
        Refused(pszUrl, "host not allowed");
    }
}

// The list file is read again on each call, so a changed file takes effect at the next navigation.
// An empty or unreadable list allows nothing.
BOOL CFixHtmlView::IsHostAllowed(const char* pszUrl) {
    std::vector<CString> hosts;
    if (LoadHostList(hosts) == 0) return FALSE;
    return MJ_IsHostInList(pszUrl, hosts);
}

// Entries must already be lower case, as MJ_ParseHostList delivers them, because the comparison is
// exact.
BOOL MJ_IsHostInList(const char* pszUrl, const std::vector<CString>& hosts) {
    CString host;
    if (!MJ_WebUrlHost(pszUrl, &host)) return FALSE;
    const std::string h = host.GetString();
    for (const CString& entry : hosts) {
        const std::string e = entry.GetString();
        if (e.empty()) continue;
        if (h == e) return TRUE;
        // A host below an entry, on a label boundary.
        if (h.size() > e.size() + 1 && h.compare(h.size() - e.size(), e.size(), e) == 0 &&
            h[h.size() - e.size() - 1] == '.')
            return TRUE;
    }
    return FALSE;
}

BOOL MJ_IsAdvertHostAllowed(const char* pszUrl) {
    // Loads the key on first need; while no key is set, each call tries the settings file again.
    if (!MJ_HasHostListKey()) MJ_LoadHostListKey(CLinkSettings::DefaultPath());
    std::vector<CString> hosts;
    if (MJ_LoadHostListFile(GetAdvertDomainFile(), hosts) == 0) return FALSE;
    return MJ_IsHostInList(pszUrl, hosts);
}

int MJ_ParseHostList(const BYTE* pData, size_t nLength, std::vector<CString>& hosts) {
    hosts.clear();
    if (pData == nullptr) return 0;
    BYTE key[16];
    if (!CopyKey(key)) return 0;
    // One byte more than a record, so the deciphered text ends in a NUL even if it fills all 64
    // bytes.
    BYTE plain[kHostRecordSize + 1];
    // Whole records only: a short tail is not a host.
    const size_t records = std::min(nLength / kHostRecordSize, kMaxHostRecords);
    // With 150 bytes there are two records, and the last 22 bytes are not looked at. A record that
    // fails to decipher is skipped without ending the loop.
    for (size_t i = 0; i < records; ++i) {
        DWORD n = kHostRecordSize;
        // Clears the previous record's text, so a shorter result is not followed by its remains.
        std::memset(plain, 0, sizeof plain);
        if (!CCipherStep::Transform(key, 128, pData + i * kHostRecordSize, kHostRecordSize, plain, &n,
                                    YSK_STEP_CIPHER | 2))
            continue;
        plain[kHostRecordSize] = 0;
        // The text stops at the first NUL, which drops the padding.
        const std::string text = Lower(reinterpret_cast<const char*>(plain));
        // A record that deciphers to no plain host name is garbage.
        if (text.empty() || !std::all_of(text.begin(), text.end(), HostChar)) continue;
        hosts.emplace_back(text.c_str());
    }
    std::memset(key, 0, sizeof key);
    std::memset(plain, 0, sizeof plain);
    return static_cast<int>(hosts.size());
}

int CFixHtmlView::LoadHostList(std::vector<CString>& hosts) {
    return MJ_LoadHostListFile(m_strHostListFile, hosts);
}

int MJ_LoadHostListFile(const char* pszFile, std::vector<CString>& hosts) {
    hosts.clear();
    if (pszFile == nullptr || *pszFile == '\0') return 0;
    std::ifstream in(MapPathToDisk(pszFile), std::ios::binary);
    if (!in) return 0;
    // Sized for the largest list, 4096 * 64 = 262144 bytes; anything beyond that in the file is
    // not read.
    std::vector<BYTE> data(kMaxHostRecords * kHostRecordSize);
    in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // A smaller file ends the read early and puts the stream in a failed state, so the byte count
    // decides here, not the stream's state.
    const auto got = in.gcount();
    return MJ_ParseHostList(data.data(), got > 0 ? static_cast<size_t>(got) : 0, hosts);
}

void CFixHtmlView::Refresh(int nLevel) {
    ++m_nRefreshes;
    WriteLog("web view: refresh (level %d) has no page to reload", nLevel);
}

BOOL CFixHtmlView::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) {
    return FALSE;
}

// ---------------------------------------------------------------- CHtmlCtrl

BOOL CHtmlCtrl::CreateCtrl(HWND hParent, const char* pszName, DWORD dwStyle, const RECT& rc) {
    return Create(hParent, pszName, dwStyle, rc);
}

// ---------------------------------------------------------------- CAdvertHtmlCtrl

void CAdvertHtmlCtrl::OnBeforeNavigate2(const char* pszUrl, DWORD dwFlags, const char* pszTarget,
                                        const std::vector<BYTE>& postData, const char* pszHeaders,
                                        BOOL* pbCancel) {
    // The command test comes before the filter because the filter knows only http and https hosts
    // and would refuse the program's own links.
    CUrlCommand* pCommand = MakeCommand(pszUrl);
    if (!pCommand->Execute()) {
        // Such an address marks the load as failed, which keeps OnDocumentComplete from setting
        // m_bLoaded.
        if (Lower(pszUrl).find("navcancl.") != std::string::npos) m_bNavigateError = TRUE;
        delete pCommand;
        CFixHtmlView::OnBeforeNavigate2(pszUrl, dwFlags, pszTarget, postData, pszHeaders, pbCancel);
        return;
    }
    // Execute has already accepted this command without acting on it; the notice to the parent is
    // its whole effect, and only when m_bMemberClose is set.
    if (m_bMemberClose && Lower(pszUrl) == "kroapp://memberclose/") {
        // The parent is only told; the command is not its to free.
        HWND hParent = GetHwnd() != nullptr ? GetParent(GetHwnd()) : nullptr;
        if (hParent != nullptr) PostMessage(hParent, FM_URL_COMMAND, 0, 0);
    }
    // A posted command is deleted by OnWindowMessage or ReleaseCommand; deleting it here as well
    // would free it twice.
    if (!pCommand->WasPosted()) delete pCommand;
    // A link command ends the navigation without being counted as refused.
    if (pbCancel) *pbCancel = TRUE;
}

void CAdvertHtmlCtrl::OnDocumentComplete(const char* pszUrl) {
    if (pszUrl == nullptr || pszUrl[0] == 0) return;
    // Navigate reports a blank page as complete too, but that must not count as a loaded advert.
    if (Lower(pszUrl).find("about:blank") != std::string::npos) return;
    // An error noted earlier wins: the view does not count as loaded while that flag is set.
    if (!m_bNavigateError) m_bLoaded = TRUE;
}

void CAdvertHtmlCtrl::OnNavigateError(const char*, BOOL* pbCancel) {
    m_bNavigateError = TRUE;
    if (pbCancel) *pbCancel = FALSE;
}

void CAdvertHtmlCtrl::ClickLinkByText(const char* pszText) {
    m_clickedTexts.emplace_back(pszText != nullptr ? pszText : "");
    WriteLog("web view: no page to click \"%s\" on", pszText != nullptr ? pszText : "");
}

BOOL CAdvertHtmlCtrl::OnWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (uMsg != FM_URL_COMMAND) return CHtmlCtrl::OnWindowMessage(uMsg, wParam, lParam, pResult);
    CUrlCommand* pCommand = reinterpret_cast<CUrlCommand*>(wParam);
    // A null command is the bare notice that OnBeforeNavigate2 posts to a parent. A real one
    // belongs to this message and is deleted once it has run.
    if (pCommand != nullptr) {
        pCommand->Run();
        delete pCommand;
    }
    *pResult = 0;
    // TRUE marks the message as consumed, with the result already set.
    return TRUE;
}
