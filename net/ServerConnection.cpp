/*
 * Opens and closes the game-server link, directly or through a proxy tunnel, and turns each
 * request into a message, a bounded wait and an error text. ConnectServer reads the settings that
 * LoadProxySettings and SetNotifyThread stored earlier, so changes to them count from the next
 * connect. Request is the path to the server: it checks the connection, takes the time-out from
 * GetRequestTimeout, and passes the result code through ErrorText. CheckVersion builds on it and
 * compares the reply with the application's own version.
 */
#include "net/ServerConnection.h"

#include "net/PacketCodec.h"
#include "net/ServerLinkUtil.h"
#include "platform/base/Clock.h"
#include "platform/base/Profile.h"
#include "util/YskUtil.h"

CServerConnection::CServerConnection(const BYTE* pKey, DWORD nKeyBits, DWORD dwCipherFlags, DWORD dwZlibFlags)
    : CKeyTableSocket(pKey, nKeyBits, dwCipherFlags, dwZlibFlags) {}

CServerConnection::~CServerConnection() {
    CServerConnection::Disconnect();
}

BOOL CServerConnection::SelectDefaultKey() {
    return SelectKey(KEY_ROW_GAME_LINK, YSK_STEP_CIPHER, 0);
}

void CServerConnection::Disconnect() {
    // The tunnel's socket belongs to the connection once attached, so each
    // close finds its own handle and none is closed twice.
    m_proxy.Close();
    CYskSocket::Close();
}

CString CServerConnection::GetProxyHost() {
    return m_strProxyHost;
}

void CServerConnection::SetNotifyThread(DWORD dwThreadId) {
    m_dwNotifyThread = dwThreadId;
}

// A missing key falls back to its default: proxy off, port 1080, type 3, empty texts. Texts longer
// than PROXY_TEXT_MAX are cut by the API to fit the buffer. The port is kept as read;
// ConnectServer checks its range.
void CServerConnection::LoadProxySettings(const char* pszIniPath) {
    static const char kSection[] = "PROXY";
    char text[PROXY_TEXT_MAX + 1];
    m_bUseProxy = GetPrivateProfileInt(kSection, "Need", 0, pszIniPath) != 0 ? TRUE : FALSE;
    m_nProxyPort = GetPrivateProfileInt(kSection, "Port", 1080, pszIniPath);
    m_dwProxyType = GetPrivateProfileInt(kSection, "Sock", 3, pszIniPath);
    GetPrivateProfileString(kSection, "Host", "", text, sizeof(text), pszIniPath);
    m_strProxyHost = text;
    GetPrivateProfileString(kSection, "User", "", text, sizeof(text), pszIniPath);
    m_strProxyUser = text;
    GetPrivateProfileString(kSection, "pwd", "", text, sizeof(text), pszIniPath);
    m_strProxyPassword = text;
    // The buffer last held the password, so its stack copy is wiped; m_strProxyPassword keeps the
    // value for later connects.
    SecureZero(text, sizeof(text));
}

BOOL CServerConnection::ConnectServer(const char* pszName, const char* pszHost, WORD wPort,
                                      BOOL* pbProxyFailed) {
    CLinkWaitCursor cursor(GetApp());
    if (pbProxyFailed != nullptr) *pbProxyFailed = FALSE;
    // Any earlier link is closed first, so calling this again reconnects, and a failure from here
    // on leaves the old connection closed.
    m_proxy.Close();
    CYskSocket::Close();
    if (!EnsureLinkSettings()) {
        return FALSE;  // logged by the settings
    }
    const CLinkSettings& settings = GetLinkSettings();
    // The greeting goes out with its NUL.
    const DWORD nGreeting = settings.GetGreetingLength() + 1;
    BOOL bOk = FALSE;
    if (!m_bUseProxy) {
        bOk = Connect(pszHost, wPort, SERVER_CONNECT_TIMEOUT_SEC, nullptr, m_dwNotifyThread, 0,
                      settings.GetGreeting(), nGreeting, SERVER_GREETING_WAIT_MS, 0);
    } else {
        // A port the ini cannot mean is refused, not cut to 16 bits.
        BOOL bTunnel = m_nProxyPort >= 1 && m_nProxyPort <= 0xFFFF &&
                       m_proxy.ConnectBlocking(pszHost, wPort, m_dwProxyType, m_strProxyHost,
                                               static_cast<WORD>(m_nProxyPort), m_strProxyUser,
                                               m_strProxyPassword, SERVER_CONNECT_TIMEOUT_SEC, FALSE);
        // A bad port such as 70000 stops the && chain before ConnectBlocking runs, yet is reported
        // like any other tunnel failure.
        if (!bTunnel) {
            // The settings themselves never reach the log.
            WriteLog("connect through the proxy failed! error = %lu",
                     static_cast<unsigned long>(m_proxy.GetError()));
            if (pbProxyFailed != nullptr) *pbProxyFailed = TRUE;
            return FALSE;
        }
        // The tunnel's socket takes the place of a direct one and the same greeting follows. A
        // failure here is the game link's, so *pbProxyFailed stays FALSE.
        bOk = Attach(m_proxy.Detach(), nullptr, m_dwNotifyThread, 0, settings.GetGreeting(), nGreeting,
                     SERVER_GREETING_WAIT_MS, nullptr, 0, 5);
    }
    // Name, host and port change only on success; after a failed attempt they still describe the
    // last good connect.
    if (bOk) {
        m_wPort = wPort;
        m_strName = pszName != nullptr ? pszName : "";
        m_strHost = pszHost != nullptr ? pszHost : "";
    }
    return bOk;
}

BOOL CServerConnection::Request(CString& strError, DWORD dwCode, DWORD nLength, const void* pBody,
                                DWORD* pdwResult, std::vector<BYTE>* pReply, BOOL bWait) {
    CLinkWaitCursor cursor(GetApp());
    // Emptied before the first early return, so a failed request cannot leave an older reply in
    // the caller's vector.
    if (pReply != nullptr) pReply->clear();
    if (!IsConnected()) {
        if (pdwResult != nullptr) *pdwResult = RC_DISCONNECTED;
        strError = "与服务器连接断开。";
        return FALSE;
    }
    // The message length is a signed LONG, so a larger count would turn negative. Such a length,
    // or a null body, makes the request go out with no body.
    if (pBody == nullptr || nLength > 0x7FFFFFFFu) {
        nLength = 0;
    }
    YskConnInfo info = {};
    info.dwSocket = static_cast<DWORD>(GetSocket());
    info.dwNeedReply = bWait ? 1 : 0;
    YskMessage msg = {};
    msg.header.dwCode = dwCode;
    msg.nBodyLength = static_cast<LONG>(nLength);
    // The library only reads the body.
    msg.pBody = nLength > 0 ? const_cast<BYTE*>(static_cast<const BYTE*>(pBody)) : nullptr;
    const DWORD nSeconds = GetRequestTimeout(dwCode);
    // Seconds become milliseconds without overflow: 10 gives 10000, while 4294967 or more gives
    // 0xFFFFFFFE, one below the value Windows reads as INFINITE.
    const DWORD dwTimeoutMs = nSeconds >= 0xFFFFFFFFu / 1000 ? 0xFFFFFFFEu : nSeconds * 1000;
    const DWORD dwStart = GetTickCount();
    YskMessage reply = {};
    BOOL bTimedOut = FALSE;
    if (!SendRequest(info, msg, &reply, &bTimedOut, dwTimeoutMs, 0, 0, 1, nullptr, 0)) {
        FreeMessageBody(&reply);
        if (bTimedOut) {
            if (pdwResult != nullptr) *pdwResult = RC_TIMEOUT;
            strError = "请求处理超时。";
        } else {
            strError = "请求发送失败。";
        }
        return FALSE;
    }
    // Send failures and time-outs have already returned, so the averages cover answered requests
    // only, including those answered with RC_SERVER_TEXT. The unsigned subtraction stays right
    // when the tick count wraps.
    if (bWait) {
        const DWORD dwElapsed = GetTickCount() - dwStart;
        ++m_dwRequestCount;
        m_dwTotalMs += dwElapsed;
        if (dwElapsed > m_dwLargestMs) m_dwLargestMs = dwElapsed;
    }
    const DWORD dwResult = reply.header.dwCode;
    if (pdwResult != nullptr) *pdwResult = dwResult;
    const DWORD nReply =
        reply.pBody != nullptr && reply.nBodyLength > 0 ? static_cast<DWORD>(reply.nBodyLength) : 0;
    if (dwResult == RC_SERVER_TEXT) {
        // The body need not end in a NUL: the text stops at the body's end.
        strError = ServerText(reply.pBody, nReply);
        FreeMessageBody(&reply);
        return FALSE;
    }
    // The reply's bytes are copied out before FreeMessageBody releases them; the caller never owns
    // the library's buffer.
    if (pReply != nullptr && nReply > 0) {
        pReply->assign(reply.pBody, reply.pBody + nReply);
    }
    FreeMessageBody(&reply);
    // A refusal such as 1010 still returns TRUE, with its text in strError. Callers that care
    // about the outcome must test *pdwResult as well.
    ErrorText(strError, dwResult);
    return TRUE;
}

// Seconds, not milliseconds; Request does the conversion. Being virtual, it lets a derived link
// give its own codes other limits.
DWORD CServerConnection::GetRequestTimeout(DWORD dwCode) {
    switch (dwCode) {
        case GR_ENTER_GAME:
        case GR_ENTER_MATCH:
        case 214000:
        case 214001:
        case 214010:
            return 30;
        case GR_CHECK_VERSION:
            return 15;
        case 201130:
            return 5;
        default:
            return 10;
    }
}

void CServerConnection::ErrorText(CString& strText, DWORD dwResult) {
    switch (dwResult) {
        case RC_OBJECT_NOT_FOUND:
            strText = "对象不存在。";
            break;
        case RC_OBJECT_EXISTS:
            strText = "对象已存在。";
            break;
        case RC_REQUEST_FAILED:
            strText = "请求处理失败。";
            break;
        case RC_UNSUPPORTED:
            strText = "不支持的请求。";
            break;
        case RC_AUTH_FAILED:
            strText = "用户认证失败。";
            break;
        case RC_GAME_NOT_READY:
            strText = "游戏还没有准备好,请稍候再旁观。";
            break;
        case RC_NO_LOOKON_SEAT:
            strText = "没有空余的旁观位置。";
            break;
        case RC_ENTER_FAILED:
        case 210070:
        case 210078:
        case 210535:
            strText = "进入游戏失败，请重新开始。";
            break;
        // RC_SUCCESS lands here too, so after a successful request strError still holds whatever
        // the caller put in it. A non-empty text is no sign of failure.
        default:
            break;
    }
}

BOOL CServerConnection::CheckVersion(CString& strError, int* pnServerMajor, int* pnServerMinor) {
    // Request opens a second wait cursor inside this one, so the application's Begin and End calls
    // must nest.
    CLinkWaitCursor cursor(GetApp());
    IServerLinkApp* pApp = GetApp();
    if (pApp == nullptr) {
        return FALSE;
    }
    std::vector<BYTE> reply;
    // The two version words must both be there; less counts as no body.
    if (!Request(strError, GR_CHECK_VERSION, 0, nullptr, nullptr, &reply, TRUE) || reply.size() < 8) {
        // Replaces the more exact text Request may have set, such as the one for a time-out.
        strError = "服务器繁忙，请稍候再试。";
        return FALSE;
    }
    const int nMajor = static_cast<int>(ReplyWord(reply, 0));
    const int nMinor = static_cast<int>(ReplyWord(reply, 1));
    const int nOwnMajor = pApp->GetVersionMajor();
    const int nOwnMinor = pApp->GetVersionMinor();
    if (nMajor == nOwnMajor && nMinor == nOwnMinor) {
        return TRUE;
    }
    // The major number decides first and the minor only breaks a tie. Server 4.0 against client
    // 3.9 fills only *pnServerMajor with 4; server 4.5 against client 4.2 fills only
    // *pnServerMinor with 5. When the client is the newer side neither is written, so callers must
    // initialise both.
    if (nMajor > nOwnMajor) {
        strError = "您的游戏程序太旧了,必须下载新的程序才能玩游戏。";
        if (pnServerMajor != nullptr) *pnServerMajor = nMajor;
    } else if (nMajor < nOwnMajor) {
        strError = "服务正在更新中，请稍候再试。";
    } else if (nMinor > nOwnMinor) {
        strError = "您的游戏程序需要更新。";
        if (pnServerMinor != nullptr) *pnServerMinor = nMinor;
    } else {
        strError = "服务正在更新中，请稍候再试。";
    }
    return FALSE;
}
