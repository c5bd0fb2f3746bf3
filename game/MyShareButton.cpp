#include "game/MyShareButton.h"

#include <cstring>

#include "engine/controls/Button.h"
#include "engine/core/EngineUtil.h"
#include "engine/graphics/PictureData.h"
#include "framework/app/GameFrameApp.h"
#include "framework/app/ScreenJpeg.h"
#include "game/ImageUploader.h"
#include "mjclient/GameRequestClient.h"
#include "platform/base/Gbk.h"
#include "platform/base/WebLauncher.h"
#include "platform/win/Window.h"
#include "util/YskUtil.h"

namespace {

constexpr char kButtonImage[] = "分享按钮";
constexpr char kShareFolder[] = "tempforqzone\\";
constexpr char kSharePagePath[] = "/cgi-bin/qzshare/cgi_qzshare_onekey";
constexpr int kJpegQuality = 75;
// What the upload sends and how it reads the reply: the whole file as one
// part, the reply converted to this program's code page.
constexpr int kBodyMode = 2;
constexpr int kReplyMode = 2;
constexpr char kFieldName[] = "filename";

CString FormatCString(const char* pszFormat, const char* pszText, int n) {
    CString s;
    s.Format(pszFormat, pszText, n);
    return s;
}

// The page's fixed texts, written here once (the compiler stores them in GBK).
struct ShareTexts {
    std::string desc = "本地最新最好玩最精彩的游戏在这里，大家还等什么？快来一起玩吧！";
    std::string title = "我正在Morvane的Lorvik版玩棋牌游戏，快来和我一起玩吧！";
    std::string summary =
        "Morvane的Lorvik版棋牌游戏，本地的朋友都在这里玩！快邀请好友下载Morvane的Lorvik版，"
        "一起分享游戏的快乐！";
};

const ShareTexts& Texts() {
    static const ShareTexts texts;
    return texts;
}

// The text of a fixed field up to its terminator.
std::string_view FieldText(const char* psz, size_t nMax) {
    return std::string_view(psz, strnlen(psz, nMax));
}

}  // namespace

// ---------------------------------------------------------------- addresses

namespace share {

std::string PercentEncode(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        const bool bPlain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '_' || c == '~';
        if (bPlain) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string SafeShareLink(std::string_view link) {
    PlatWebUrl url;
    return PlatParseWebUrl(link, &url, nullptr) ? std::string(link) : std::string();
}

std::string PictureList(std::string_view reply, std::string_view pictureText) {
    if (reply.empty()) return std::string(pictureText);
    std::string out(reply);
    out += '|';
    out += pictureText;
    return out;
}

const std::string& DescText() {
    return Texts().desc;
}
const std::string& TitleText() {
    return Texts().title;
}
const std::string& SummaryText() {
    return Texts().summary;
}

std::string SharePageAddress(std::string_view scheme, std::string_view host, std::string_view shareLink,
                             std::string_view pictureText, std::string_view reply) {
    const std::string link = PercentEncode(SafeShareLink(shareLink));
    std::string out(scheme);
    out += "://";
    out += host;
    out += kSharePagePath;
    out += "?url=" + link;
    out += "&showcount=1";
    out += "&desc=" + PercentEncode(DescText());
    out += "&summary=" + PercentEncode(SummaryText());
    out += "&title=" + PercentEncode(TitleText());
    out += "&site=" + link;
    const std::string head = out;
    out += "&pics=" + PercentEncode(PictureList(reply, pictureText));
    // The browser takes the address as one program argument, which the
    // system limits; an image service answering more than any picture list
    // would need loses its reply rather than the whole page.
    if (out.size() > kMaxAddressBytes) out = head + "&pics=" + PercentEncode(pictureText);
    return out;
}

}  // namespace share

// ---------------------------------------------------------------- the widget

void CMyShareButton::OnCreate() {
    m_pButton = new Button();
    AddObject(m_pButton);
    ImageInfo image;
    GetImageInfo(&image, kButtonImage, 0);
    const MsgRecord click{GetId(), NM_SHARE_CLICK, 0, 0};
    if (m_pButton->Create(&image, &click, 0, 4)) {
        m_pButton->SetSound(kSoundEnter, "SndTouchButton");
        m_pButton->SetSound(kSoundPress, "SndHitButton");
    }
    SetName("module_share");
}

DWORD CMyShareButton::OnMessage(MsgRecord* pRecord) {
    if (pRecord != nullptr && pRecord->message == NM_SHARE_CLICK) OnShareClick();
    return 1;
}

void CMyShareButton::OnShareClick() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp != nullptr) {
        if (auto* pLink = dynamic_cast<CGameRequestClient*>(pApp->GetServerLink()))
            pLink->SendTableMessage(GR_SHARE_NOTICE, 0, nullptr, FALSE);
    }
    TakeScreenshot();
    UploadTo(kShareGameId, kShareImageType);
    OpenSharePage();
}

CString CMyShareButton::ScreenshotFolder() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    return (pApp != nullptr ? pApp->GetExeDir() : CString()) + kShareFolder;
}

CString CMyShareButton::ScreenshotPath() {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    const CString code = pApp != nullptr ? pApp->GetGameCode() : CString();
    const int nUser = pApp != nullptr ? static_cast<int>(pApp->GetMyUserId()) : 0;
    return ScreenshotFolder() + FormatCString("%s_%d", code.GetString(), nUser) + ".jpg";
}

void CMyShareButton::TakeScreenshot() {
    MakeDirectoryTree(ScreenshotFolder(), TRUE);
    SaveScreenToJpeg(ScreenshotPath(), kJpegQuality);
}

void CMyShareButton::UploadTo(int nGameId, int nType) {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    if (pApp == nullptr) {
        m_strImageLinks = CString();
        return;
    }
    const CWebSettings& web = pApp->GetWebSettings();
    CString path;
    path.Format("/img/upload?gameid=%d&type=%d", nGameId, nType);
    m_strImageLinks = UploadScreenshot(web.MakeUrl(web.GetImageHost(), path));
}

CString CMyShareButton::UploadScreenshot(const char* pszUrl) {
    const CString folder = ScreenshotFolder();
    const CString file = ScreenshotPath();
    if (!PathExists(folder)) return CString();
    PlatWebUrl url;
    if (pszUrl == nullptr || !PlatParseWebUrl(pszUrl, &url, nullptr)) return CString();
    const int nPort = url.nPort != 0 ? url.nPort : (url.strScheme == "https" ? 443 : 80);
    const std::string object = url.strRest.empty() ? std::string("/") : url.strRest;

    // The uploader runs the exchange on a worker of its own while this thread
    // waits without dispatching anything, keeping the window presented, so
    // the click's steps keep their order.
    CImageUploader uploader;
    if (!uploader.SetScheme(url.strScheme.c_str())) return CString();
    uploader.SetServer(url.strHost.c_str(), object.c_str(), static_cast<WORD>(nPort));
    CString reply;
    char* pData = nullptr;
    int nLength = 0;
    uploader.Upload(reply, file, kFieldName, &pData, &nLength, kBodyMode, kReplyMode);
    return reply;
}

std::string CMyShareButton::SharePageAddress() const {
    CGameFrameApp* pApp = CGameFrameApp::GetApp();
    CWebSettings web;
    if (pApp != nullptr) web = pApp->GetWebSettings();
    const CString reply = m_strImageLinks;
    return share::SharePageAddress(
        web.GetScheme().GetString(), web.GetShareHost().GetString(),
        FieldText(m_szShareLink, sizeof(m_szShareLink)), FieldText(m_szPictureText, sizeof(m_szPictureText)),
        std::string_view(reply.GetString(), static_cast<size_t>(reply.GetLength())));
}

void CMyShareButton::OpenSharePage() {
    // The launcher checks the address again and hands it to the browser as
    // one argument, never through a shell; a refusal is shown to nobody.
    std::string why;
    if (!PlatOpenWebUrl(SharePageAddress(), &why)) WriteLog("share page not opened: %s", why.c_str());
}

// ---------------------------------------------------------------- files

BOOL CMyShareButton::PathExists(const char* pszPath) {
    std::string path = pszPath != nullptr ? pszPath : "";
    for (size_t at = path.find("\\\\"); at != std::string::npos; at = path.find("\\\\")) path.erase(at, 1);
    if (path.empty()) return FALSE;
    // Each folder ends at a backslash after the first component's; a GBK
    // trail byte that looks like one is skipped with its lead byte.
    bool bFirstSeen = false;
    for (size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        if (IsGbkLead(c) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (c != '\\') continue;
        if (bFirstSeen && !FileExists(path.substr(0, i).c_str())) return FALSE;
        bFirstSeen = true;
    }
    if (path.back() != '\\' && !FileExists(path.c_str())) return FALSE;
    return TRUE;
}

BOOL CMyShareButton::FileExists(const char* pszPath) {
    return ::FileExists(pszPath);
}
