// CServerNotifyHandler: the framework's handler of the server's pushed
// notifications. The frame window hands it (code, body, length) inside the
// engine lock; each handler checks its body before anything changes and
// answers 0 for a body it refuses (the frame window then reports the
// notification as failed). The game layers override single handlers and add
// their own codes. Bodies arrive with the notification work.
#pragma once

#include <cstdint>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CGameFrameApp;

class CServerNotifyHandler {
public:
    CServerNotifyHandler() = default;
    virtual ~CServerNotifyHandler() = default;

    // The application the handlers work on; the process's own when none is set.
    void SetApp(CGameFrameApp* pApp) { m_pApp = pApp; }
    // 500 once the match began (211199), 600 once it ended (211190); 0 before.
    int GetMatchPhase() const { return m_nMatchPhase; }
    // The last advert text of 211400.
    const CString& GetAdvertText() const { return m_strAdvertText; }

    // The handler's result; 1 for a code it does not know.
    virtual int DispatchNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength);
    virtual int OnNotify201200(const BYTE* pBody, DWORD nLength);
    // {code, 0, length, tick} of the last notification dispatched.
    virtual void NoteLastNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength);
    void GetLastNotify(DWORD adwRecord[4]) const {
        for (int i = 0; i < 4; ++i) adwRecord[i] = m_adwLast[i];
    }

    virtual int OnNotify211400(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify201210(const BYTE* pBody, DWORD nLength);
    virtual int OnUserInfoList(const BYTE* pBody, DWORD nLength);  // 211030
    virtual int OnGameAbort(const BYTE* pBody, DWORD nLength);     // 211000
    virtual int OnNotify201212(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify201213(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211025(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211020(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211120(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211110(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211130(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211132(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211134(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211136(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211137(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211138(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211200(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211410(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211800(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211900(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211910(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211920(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211011(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211010(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211028(const BYTE* pBody, DWORD nLength);
    virtual int OnVariantNotify(const BYTE*, DWORD) { return 1; }  // reached by no framework code
    virtual int OnNotify211150(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211170(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify210530(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211199(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211220(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211241(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211190(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211191(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211210(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211230(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211201(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211202(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211203(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211204(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211205(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211206(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211242(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211243(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211510(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211600(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211601(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211930(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211931(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211700(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211430(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify211440(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify214100(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify214101(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify214102(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify214103(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify60031(const BYTE* pBody, DWORD nLength);
    virtual int OnNotify214110(const BYTE* pBody, DWORD nLength);

protected:
    CGameFrameApp* App() const;
    // A notice {0, id, p1, 0} to the view and then the side panels, to each that exists.
    void SendNotice(DWORD dwNotice, uintptr_t p1, bool bView, bool bPanels);
    // The same with a zero-padded copy of the body as p1: at least as long as
    // the receivers' records, and ending with a NUL, so a receiver reading
    // fixed offsets or texts never reads past the body.
    void SendBodyNotice(DWORD dwNotice, const BYTE* pBody, DWORD nLength, bool bView, bool bPanels);
    // The confirm box of the "game over" notifications.
    void ConfirmBox(const CString& text, int nSeconds, int nStyle, const char* pszPicture);

    DWORD m_adwLast[4] = {};
    CGameFrameApp* m_pApp = nullptr;
    int m_nMatchPhase = 0;
    CString m_strAdvertText;
};
