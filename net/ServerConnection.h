// The platform's link to the game server: connects directly or through the
// hall's proxy, sends the greeting, checks the client's version, and makes
// every framework request through one blocking Request with a time-out per
// request code, result codes, error texts and round-trip statistics.
//
// The game layers derive from it and add their own requests. Everything here
// runs on the user-interface thread; only one request waits at a time.
#pragma once

#include <vector>

#include "net/KeyTableSocket.h"
#include "net/ProxySocket.h"
#include "net/ServerCodes.h"
#include "net/ServerLinkApp.h"
#include "platform/base/CString.h"

// Longest proxy setting text (bytes, without the NUL).
constexpr int PROXY_TEXT_MAX = 31;
constexpr DWORD SERVER_CONNECT_TIMEOUT_SEC = 10;
constexpr DWORD SERVER_GREETING_WAIT_MS = 10000;

class CServerConnection : public CKeyTableSocket {
public:
    CServerConnection(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags);
    ~CServerConnection() override;

    // The application the requests read from and report to (not owned).
    void SetApp(IServerLinkApp* pApp) { m_pApp = pApp; }

    // Row 2 of the key table, AES on, compression off.
    virtual BOOL SelectDefaultKey();
    // Closes the proxy socket, then the connection.
    virtual void Disconnect();
    // Connects and sends the greeting of the link settings; 1 when connected
    // and greeted. *pbProxyFailed becomes 1 when the proxy could not make the
    // tunnel. Host and port are the game server's.
    virtual BOOL ConnectServer(const char* pszName, const char* pszHost, WORD wPort, BOOL* pbProxyFailed);
    virtual CString GetProxyHost();
    // The thread that receives the link's WM_SOCKET_MESSAGE; kept for the next connect.
    virtual void SetNotifyThread(DWORD dwThreadId);
    // [PROXY] of the hall's ini: Need, Port, Sock, Host, User, pwd. The
    // values are never logged or shown.
    virtual void LoadProxySettings(const char* pszIniPath);
    // Sends one request of nLength body bytes. Waiting, blocks up to the
    // code's time-out for the reply: *pdwResult gets the reply's code and
    // *pReply its body. 1 when the request was answered (or, without
    // waiting, sent) and the result is not 60031; otherwise 0 with the text
    // to show in strError: 1031 not connected, 1030 timed out, the server's
    // own text for 60031, and "请求发送失败。" (result unchanged) when it
    // could not be sent. pdwResult and pReply may be null.
    virtual BOOL Request(CString& strError, DWORD dwCode, DWORD nLength, const void* pBody, DWORD* pdwResult,
                         std::vector<BYTE>* pReply, BOOL bWait);
    // Seconds a waiting request gives the server.
    virtual DWORD GetRequestTimeout(DWORD dwCode);
    // The text for a result code; other codes leave strText unchanged.
    virtual void ErrorText(CString& strText, DWORD dwResult);
    virtual IServerLinkApp* GetApp() { return m_pApp; }

    // ---- framework requests; each fills strError for the caller to show.
    // 1 only when the server answers 210030 (a game runs); a reply body's
    // first word becomes the room options.
    virtual BOOL Request201130(CString& strError);
    virtual BOOL Request201140(CString& strError);
    // 1 when the server's version equals the client's; otherwise the text,
    // and the newer server major or minor in its out.
    virtual BOOL CheckVersion(CString& strError, int* pnServerMajor, int* pnServerMinor);
    virtual BOOL EnterMatch(CString& strError);
    virtual BOOL EnterGame(CString& strError);
    virtual BOOL Request201165(CString& strError);
    virtual BOOL Request201303(CString& strError, int nAmount);
    virtual BOOL SendStart(CString& strError);
    virtual BOOL SendTableRequest(CString& strError);
    virtual BOOL ReportHallLeave(CString& strError, DWORD dwUserId, DWORD dwValue);
    // 1 when the server refuses the leave (strError tells why).
    virtual BOOL LeaveGame(CString& strError, DWORD dwUserId, DWORD dwValue);
    virtual BOOL Request201210(CString& strError, const char* pszText);
    virtual BOOL SendChat(CString& strError, const char* pszText);
    virtual BOOL CallPlayer(CString& strError, DWORD dwUserId);
    virtual BOOL Request201180(CString& strError, DWORD dwValue);
    // Average and largest round trip since the last pulse, then a fresh count.
    virtual BOOL SendPulse(CString& strError);
    virtual BOOL Request201221(CString& strError);
    virtual BOOL ReportNotifyFailure(CString& strError, DWORD dwCode, const BYTE* pBody, DWORD nLength);
    virtual BOOL Request201230(CString& strError, DWORD dwValue);
    virtual BOOL Request201231(CString& strError);
    virtual BOOL Request201232(CString& strError);
    // The force-quit request with the player's reason.
    virtual BOOL Request201212(CString& strError, const char* pszReason);
    virtual BOOL Request201213(CString& strError, DWORD dwValue1, DWORD dwValue2);
    virtual BOOL AnswerViewHand(CString& strError, DWORD dwValue1, DWORD dwValue2);
    virtual BOOL Request214102(CString& strError);
    virtual BOOL Request214104(CString& strError);
    virtual BOOL Request214110(CString& strError);
    // Records of the own player; FALSE when the own user is not found.
    virtual BOOL FillOwnEntry(BYTE (&entry)[PLAYER_ENTRY_SIZE]);
    virtual BOOL FillLoginRecord(BYTE (&record)[LOGIN_RECORD_SIZE]);
    virtual BOOL FillMatchLoginRecord(BYTE (&record)[MATCH_LOGIN_RECORD_SIZE]);
    // Enter replies into the game's blocks; nothing for a length of 0 or less.
    virtual void CopyToAppBuffer(const BYTE* pBytes, LONG nLength);
    virtual void CopyToAppBuffer2(const BYTE* pBytes, LONG nLength);
    virtual void CopyToAppBuffer3(const BYTE* pBytes, LONG nLength);
    virtual BOOL ChangeTable(CString& strError);
    virtual BOOL Request201302(CString& strError);
    // *pnReceived (when given) receives the length of the answer the server
    // sent; the words it did not send are left 0.
    virtual BOOL OpenSafeBox(CString& strError, DWORD (&adwAnswer)[SAFE_BOX_ANSWER_SIZE / 4],
                             DWORD* pnReceived = nullptr);
    // *pnAmount may be lowered to what the server allows (result 60092).
    virtual BOOL TransferSilverOut(CString& strError, int* pnAmount, DWORD* pdwResult);
    virtual BOOL TransferSilverIn(CString& strError, int nValue1, int nValue2);
    // The protection query; *pdwResult (when given) receives the result,
    // which callers test for 60000 (no password set).
    virtual BOOL Request200043(CString& strError, DWORD (&adwAnswer)[PROTECTION_ANSWER_SIZE / 4],
                               DWORD* pdwResult = nullptr);
    virtual void SafeBoxResultText(CString& strText, DWORD dwResult);
    virtual void ResultText(CString& strText, DWORD dwResult);
    virtual BOOL Request214010(CString& strError, DWORD dwValue, DWORD (&adwAnswer)[WELFARE_CONFIG_SIZE / 4]);
    virtual BOOL Request214000(CString& strError, DWORD dwValue, DWORD dwMode, DWORD* pdwWord);
    virtual BOOL Request214001(CString& strError, DWORD dwValue, DWORD dwMode, DWORD* pdwWord);

    // Round trips of the waited requests since the last pulse.
    DWORD GetRequestCount() const { return m_dwRequestCount; }
    DWORD GetTotalRequestMs() const { return m_dwTotalMs; }
    DWORD GetLargestRequestMs() const { return m_dwLargestMs; }

private:
    void FillH4(DWORD adwH4[4]);
    BOOL SendH4(CString& strError, DWORD dwCode, BOOL bWait, DWORD* pdwResult, std::vector<BYTE>* pReply);
    BOOL SilverOfferRequest(CString& strError, DWORD dwCode);
    BOOL WelfareClaim(CString& strError, DWORD dwCode, DWORD dwValue, DWORD dwMode, DWORD* pdwWord);
    BOOL SafeBoxQuery(CString& strError, DWORD dwCode, DWORD* pdwAnswer, DWORD nAnswerWords, DWORD* pdwResult,
                      DWORD* pnReceived = nullptr);
    BOOL SendChatBody(CString& strError, DWORD dwCode, const char* pszText);
    BOOL SendUserNameBody(CString& strError, DWORD dwCode, DWORD nSize, DWORD nNameAt, DWORD nMachineIdAt);
    void FillTransferBody(BYTE* pBody, int nValue1, int nValue2, DWORD dwDirection);
    void CopyIntoBlock(BYTE* pBlock, DWORD nBlock, const BYTE* pBytes, DWORD nLength);

    // Where the link goes.
    CString m_strName;
    CString m_strHost;
    WORD m_wPort = 0;
    // The hall's proxy settings.
    BOOL m_bUseProxy = FALSE;
    UINT m_nProxyPort = 1080;
    DWORD m_dwProxyType = PROXY_SOCKS5;
    CString m_strProxyHost;
    CString m_strProxyUser;
    CString m_strProxyPassword;
    DWORD m_dwNotifyThread = 0;
    CSyncProxySocket m_proxy;
    // Waited requests since the last pulse.
    DWORD m_dwTotalMs = 0;
    DWORD m_dwRequestCount = 0;
    DWORD m_dwLargestMs = 0;
    IServerLinkApp* m_pApp = nullptr;
};
