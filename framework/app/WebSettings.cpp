/*
 * Fills the scheme and the four hosts from an ini file's [WEB] section and joins scheme, host and
 * path into addresses.
 */
#include "framework/app/WebSettings.h"

#include <cstring>

#include "platform/base/Profile.h"

void CWebSettings::Load(const char* pszIniPath) {
    char sz[260];
    // The empty default makes a missing key fail both comparisons, so the scheme stays as it was.
    GetPrivateProfileString("WEB", "Scheme", "", sz, sizeof(sz), pszIniPath);
    if (std::strcmp(sz, "http") == 0 || std::strcmp(sz, "https") == 0) m_strScheme = sz;
    // The current host is the default, so a missing key writes the same value back.
    GetPrivateProfileString("WEB", "ShopHost", m_strShopHost.GetString(), sz, sizeof(sz), pszIniPath);
    m_strShopHost = sz;
    GetPrivateProfileString("WEB", "ServiceHost", m_strServiceHost.GetString(), sz, sizeof(sz), pszIniPath);
    m_strServiceHost = sz;
    GetPrivateProfileString("WEB", "ImageHost", m_strImageHost.GetString(), sz, sizeof(sz), pszIniPath);
    m_strImageHost = sz;
    GetPrivateProfileString("WEB", "ShareHost", m_strShareHost.GetString(), sz, sizeof(sz), pszIniPath);
    m_strShareHost = sz;
}

// Adds no slash between host and path.
CString CWebSettings::MakeUrl(const char* pszHost, const char* pszPath) const {
    CString url = m_strScheme;
    url += "://";
    url += pszHost == nullptr ? "" : pszHost;
    url += pszPath == nullptr ? "" : pszPath;
    return url;
}
