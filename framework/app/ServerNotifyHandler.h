// CServerNotifyHandler: the framework's handler of the server's pushed
// notifications. The frame window hands it (code, body, length) inside the
// engine lock; each handler checks its body before anything changes and
// answers 0 for a body it refuses (the frame window then reports the
// notification as failed). The game layers override single handlers and add
// their own codes. Bodies arrive with the notification work.
#pragma once

#include "platform/base/WinTypes.h"

class CServerNotifyHandler {
public:
    CServerNotifyHandler() = default;
    virtual ~CServerNotifyHandler() = default;

    // The handler's result; 1 for a code it does not know.
    virtual int DispatchNotify(DWORD /*dwCode*/, const BYTE* /*pBody*/, DWORD /*nLength*/) { return 1; }
    virtual int OnNotify201200(const BYTE*, DWORD) { return 1; }
    // {code, 0, length, tick} of the last notification dispatched.
    virtual void NoteLastNotify(DWORD dwCode, const BYTE* pBody, DWORD nLength);
    void GetLastNotify(DWORD adwRecord[4]) const {
        for (int i = 0; i < 4; ++i) adwRecord[i] = m_adwLast[i];
    }

    virtual int OnNotify211400(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify201210(const BYTE*, DWORD) { return 1; }
    virtual int OnUserInfoList(const BYTE*, DWORD) { return 1; }  // 211030
    virtual int OnGameAbort(const BYTE*, DWORD) { return 1; }     // 211000
    virtual int OnNotify201212(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify201213(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211025(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211020(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211120(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211110(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211130(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211132(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211134(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211136(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211137(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211138(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211200(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211410(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211800(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211900(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211910(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211920(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211011(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211010(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211028(const BYTE*, DWORD) { return 1; }
    virtual int OnVariantNotify(const BYTE*, DWORD) { return 1; }  // reached by no framework code
    virtual int OnNotify211150(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211170(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify210530(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211199(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211220(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211241(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211190(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211191(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211210(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211230(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211201(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211202(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211203(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211204(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211205(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211206(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211242(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211243(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211510(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211600(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211601(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211930(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211931(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211700(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211430(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify211440(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify214100(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify214101(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify214102(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify214103(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify60031(const BYTE*, DWORD) { return 1; }
    virtual int OnNotify214110(const BYTE*, DWORD) { return 1; }

protected:
    DWORD m_adwLast[4] = {};
};
