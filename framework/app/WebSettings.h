// The web settings of the link settings file's [WEB] section: the scheme of
// every address the client builds (https unless set) and the hosts of the
// shop and service pages, the image upload and the share page. Like the rest of that file they are never
// logged.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class CWebSettings {
public:
    // Missing keys keep their defaults; a scheme other than http or https is
    // not taken (https stays).
    void Load(const char* pszIniPath);

    CString GetScheme() const { return m_strScheme; }
    CString GetShopHost() const { return m_strShopHost; }
    CString GetServiceHost() const { return m_strServiceHost; }
    CString GetImageHost() const { return m_strImageHost; }
    CString GetShareHost() const { return m_strShareHost; }
    // "<scheme>://<host><path>".
    CString MakeUrl(const char* pszHost, const char* pszPath) const;

    void SetScheme(const char* psz) { m_strScheme = psz; }
    void SetShopHost(const char* psz) { m_strShopHost = psz; }
    void SetServiceHost(const char* psz) { m_strServiceHost = psz; }
    void SetImageHost(const char* psz) { m_strImageHost = psz; }
    void SetShareHost(const char* psz) { m_strShareHost = psz; }

private:
    CString m_strScheme = "https";
    CString m_strShopHost;
    CString m_strServiceHost;
    CString m_strImageHost;
    CString m_strShareHost;
};
