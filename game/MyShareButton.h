// CMyShareButton: the screenshot-sharing button of the result window. A click
// tells the table, saves the game window as a JPEG under the program folder,
// uploads it to the image service and opens the share page in the user's
// browser with the share texts and the uploaded picture's link.
#pragma once

#include <string>
#include <string_view>

#include "engine/controls/Control.h"
#include "platform/base/CString.h"

class Button;

// The button's click notice.
inline constexpr DWORD NM_SHARE_CLICK = 80000106;
// The table message a click sends first (no data, its result unused).
inline constexpr DWORD GR_SHARE_NOTICE = 19840346;
// The image service's game id and picture type of a shared screenshot.
inline constexpr int kShareGameId = 470;
inline constexpr int kShareImageType = 1;

// The texts of the share page and the way its address is built; free of the
// engine so tools and tests can build an address alone.
namespace share {

// Every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) as %XX (upper
// case): a parameter's bytes stay inside it whatever they hold.
std::string PercentEncode(std::string_view bytes);

// The link when it is an absolute http or https address, else "".
std::string SafeShareLink(std::string_view link);

// The picture list: reply, "|" and picture text; the picture text alone when
// the reply is empty.
std::string PictureList(std::string_view reply, std::string_view pictureText);

// The page's fixed description, title and summary (GBK).
const std::string& DescText();
const std::string& TitleText();
const std::string& SummaryText();

// The longest page address handed to the browser: well inside the system's
// limit on one program argument.
constexpr size_t kMaxAddressBytes = 32u << 10;

// "<scheme>://<host>/cgi-bin/qzshare/cgi_qzshare_onekey?url=..&showcount=1&desc=..
// &summary=..&title=..&site=..&pics=..", every value percent-encoded; url and
// site are the share link only when it is an http or https address; pics
// leaves the reply out when it would make the address longer than
// kMaxAddressBytes.
std::string SharePageAddress(std::string_view scheme, std::string_view host, std::string_view shareLink,
                             std::string_view pictureText, std::string_view reply);

}  // namespace share

class CMyShareButton : public Control {
public:
    // The length of each share text, its terminator not counted.
    static constexpr int kShareTextBytes = 128;

    CMyShareButton() = default;
    ~CMyShareButton() override = default;

    // The image button ("分享按钮" frame 0) sending NM_SHARE_CLICK to this
    // widget, named "module_share".
    void OnCreate() override;
    // Runs a share on NM_SHARE_CLICK; every message answers 1 and none goes
    // to the base.
    DWORD OnMessage(MsgRecord* pRecord) override;

    virtual void Layout() {}

    // The click's steps, in this order: the table message, the screenshot,
    // the upload, the page.
    virtual void OnShareClick();
    // Saves the game window's back buffer to the screenshot file (quality 75,
    // overwriting), making its folder first.
    virtual void TakeScreenshot();
    // Replaces the image links with the reply of an upload to the image
    // service's "/img/upload?gameid=%d&type=%d".
    virtual void UploadTo(int nGameId, int nType);
    // Uploads the screenshot to the address; the reply text (each line
    // followed by CR LF), empty when the folder is missing or nothing came back.
    virtual CString UploadScreenshot(const char* pszUrl);
    // Opens the share page through the validated web launcher.
    virtual void OpenSharePage();
    // The page address OpenSharePage opens.
    std::string SharePageAddress() const;

    // The screenshot's folder ("<program folder>tempforqzone\") and file
    // ("<game code>_<own user id>.jpg" in it), Windows-shaped.
    static CString ScreenshotFolder();
    static CString ScreenshotPath();

    // Every folder of the path after its first component exists, and the last
    // component too when the path does not end in '\' (runs of "\\" count as
    // one '\').
    virtual BOOL PathExists(const char* pszPath);
    // A file or a folder of that name exists.
    virtual BOOL FileExists(const char* pszPath);

    // The reply text of the last upload (GBK).
    CString m_strImageLinks;
    Button* m_pButton = nullptr;
    // The share page's address and the text shown with the picture, as the
    // server sent them (GBK, always terminated).
    char m_szShareLink[kShareTextBytes + 1] = {};
    char m_szPictureText[kShareTextBytes + 1] = {};
};
