// Link commands and the web views of the side panels. There is no page
// engine in this client: a view keeps the navigation rules (link commands,
// the allowed-host filter, the loaded and failed flags) and shows a
// placeholder that opens the allowed page in the user's browser.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "framework/app/HallExchange.h"
#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"
#include "platform/win/WebPlaceholder.h"

class CFixHtmlView;

// The longest address a view navigates to (the 260-byte buffers of the callers).
constexpr int kMaxViewUrlLength = 259;
// One record of the allowed-host list: an enciphered, NUL-padded host name.
constexpr size_t kHostRecordSize = 64;
// At most this many records are read; a longer file is cut there.
constexpr size_t kMaxHostRecords = 4096;

// The host list's key: [ADVERT] DomainKey of the link settings file, 32 hex
// digits, never logged. Without a key no host is allowed.
BOOL MJ_LoadHostListKey(const char* pszIniPath);
// Sets the 16-byte key directly (tests, tools); null clears it.
void MJ_SetHostListKey(const BYTE* pKey);
BOOL MJ_HasHostListKey();
// Enciphers a host name into one record with the key (tools and tests make
// list files with it). FALSE without a key or for a name of 63 bytes or more.
BOOL MJ_MakeHostRecord(const char* pszHost, BYTE* pRecord);

// The hosts of a list file's bytes: whole 64-byte records deciphered with the
// key, lower-cased; records that are no plain host name are skipped, a short
// tail is ignored, at most kMaxHostRecords are read. 0 without a key.
int MJ_ParseHostList(const BYTE* pData, size_t nLength, std::vector<CString>& hosts);

// The host of an http or https address, lower case, without user info or
// port; FALSE for anything else (no scheme, another scheme, an empty host).
BOOL MJ_WebUrlHost(const char* pszUrl, CString* pHost);

// The hosts of a list file (engine path), read as MJ_ParseHostList reads
// bytes; 0 when the file is missing or unreadable.
int MJ_LoadHostListFile(const char* pszFile, std::vector<CString>& hosts);
// TRUE when the address's host is a listed host or lies below one on a label
// boundary.
BOOL MJ_IsHostInList(const char* pszUrl, const std::vector<CString>& hosts);
// The address's host checked against the advert host list (the file and the
// key of this installation): what the filter allows, and so what may be signed.
BOOL MJ_IsAdvertHostAllowed(const char* pszUrl);

class CUrlCommand {
public:
    CUrlCommand(CFixHtmlView* pOwner, const char* pszUrl);
    virtual ~CUrlCommand() = default;
    virtual BOOL IsOldScheme();
    virtual BOOL IsNewScheme();
    virtual BOOL IsBlank();
    virtual BOOL IsHttp();
    virtual BOOL IsAppScheme();
    // 1 when the link is the program's own: an old- or new-scheme link goes
    // to the owner with FM_URL_COMMAND (the message then owns the command:
    // WasPosted answers TRUE), an app command goes to the hall.
    virtual BOOL Execute();
    // Opens the page of an old- or new-scheme link.
    virtual void Run();
    // The URL with its scheme replaced by the [WEB] scheme.
    virtual CString ToHttpUrl();

    const CString& GetUrl() const { return m_strUrl; }
    BOOL WasPosted() const { return m_bPosted; }

protected:
    // The app commands only post to the hall's channel.
    virtual BOOL PostToHall(UINT uMsg, WPARAM wParam);
    // The page in the user's browser (signed or not).
    virtual void OpenInBrowser(const char* pszUrl, BOOL bSign);
    // A signed address from the hall when bSign is set.
    virtual CString SignUrl(const char* pszUrl, BOOL bSign);

private:
    BOOL StartsWith(const char* pszPrefix) const;
    BOOL IsAppCommand(const char* pszName) const;

    CString m_strUrl;
    CFixHtmlView* m_pOwner;
    BOOL m_bPosted = FALSE;
};

// A view with a working Navigate and a host filter.
class CFixHtmlView : public PlatWebPlaceholder {
public:
    CFixHtmlView() = default;
    ~CFixHtmlView() override = default;

    // Runs the navigation at once: OnBeforeNavigate2 (which may cancel), then
    // an http or https address counts as loaded (OnDocumentComplete); any
    // other address fails to load (OnNavigateError). Post data of length 0
    // takes the text's own length. Over-long addresses are refused.
    virtual void Navigate(const char* pszUrl, DWORD dwFlags = 0, const char* pszTarget = nullptr,
                          const char* pszHeaders = nullptr, const char* pPostData = nullptr,
                          DWORD nPostLength = 0);
    virtual void OnBeforeNavigate2(const char* pszUrl, DWORD dwFlags, const char* pszTarget,
                                   const std::vector<BYTE>& postData, const char* pszHeaders, BOOL* pbCancel);
    virtual void OnDocumentComplete(const char* /*pszUrl*/) {}
    virtual void OnNavigateError(const char* /*pszUrl*/, BOOL* pbCancel) {
        if (pbCancel) *pbCancel = FALSE;
    }
    virtual BOOL IsHostAllowed(const char* pszUrl);
    // The lower-cased hosts of the list file; 0 when it cannot be read.
    virtual int LoadHostList(std::vector<CString>& hosts);

    void SetFilterEnabled(BOOL bOn) { m_bFilter = bOn; }
    BOOL IsFilterEnabled() const { return m_bFilter; }
    void SetHostListFile(const char* pszPath) { m_strHostListFile = pszPath ? pszPath : ""; }

    // The last navigation that went through: its address, flags, target,
    // headers and post data as the page would have received them.
    struct Request {
        CString strUrl;
        DWORD dwFlags = 0;
        CString strTarget;
        CString strHeaders;
        std::vector<BYTE> postData;
    };
    const Request& GetLastRequest() const { return m_lastRequest; }
    // Every cancelled or refused navigation, for the log and for tests.
    int GetRefusedCount() const { return m_nRefused; }
    // Refreshes and link clicks have no page to act on: they are counted and logged.
    virtual void Refresh(int nLevel);
    int GetRefreshCount() const { return m_nRefreshes; }

protected:
    BOOL OnWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void Refused(const char* pszUrl, const char* pszWhy);

    BOOL m_bFilter = FALSE;
    CString m_strHostListFile;
    Request m_lastRequest;
    int m_nRefused = 0;
    int m_nRefreshes = 0;
};

// The view as a child control: its owner deletes it, a click on it does not
// activate the frame.
class CHtmlCtrl : public CFixHtmlView {
public:
    // A child window of hParent; not shown yet.
    virtual BOOL CreateCtrl(HWND hParent, const char* pszName, DWORD dwStyle, const RECT& rc);
};

// The advert bar's view: reports failed loads and clicks links by their text.
class CAdvertHtmlCtrl : public CHtmlCtrl {
public:
    void OnBeforeNavigate2(const char* pszUrl, DWORD dwFlags, const char* pszTarget,
                           const std::vector<BYTE>& postData, const char* pszHeaders,
                           BOOL* pbCancel) override;
    void OnDocumentComplete(const char* pszUrl) override;
    void OnNavigateError(const char* pszUrl, BOOL* pbCancel) override;
    virtual void ClickLinkByText(const char* pszText);

    BOOL m_bNavigateError = FALSE;
    BOOL m_bLoaded = FALSE;
    BOOL m_bMemberClose = FALSE;
    // The texts ClickLinkByText was asked for.
    std::vector<CString> m_clickedTexts;

protected:
    BOOL OnWindowMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Makes the command a navigation runs through (tests put recorders here).
    virtual CUrlCommand* MakeCommand(const char* pszUrl) { return new CUrlCommand(this, pszUrl); }
};
