/*
 * Opens a part file in the constructor, then either renames it into place on Commit or deletes it
 * in the destructor.
 */
#include "framework/app/ReplaceFile.h"

#include "platform/base/Paths.h"

CReplacingFile::CReplacingFile(const char* pszWinPath) {
    if (pszWinPath == nullptr) return;
    m_strPath = MapPathToDisk(pszWinPath);
    if (m_strPath.empty() || m_strPath.back() == '/') return;
    m_strPart = m_strPath + ".part";
    m_pFile = fopen(m_strPart.c_str(), "wb");
}

CReplacingFile::~CReplacingFile() {
    if (m_pFile != nullptr) {
        fclose(m_pFile);
        remove(m_strPart.c_str());
    }
}

BOOL CReplacingFile::Commit() {
    if (m_pFile == nullptr) return FALSE;
    bool ok = fflush(m_pFile) == 0 && ferror(m_pFile) == 0;
    if (fclose(m_pFile) != 0) ok = false;
    // Cleared so that the destructor neither closes the file a second time nor removes the part
    // name.
    m_pFile = nullptr;
    if (ok) ok = rename(m_strPart.c_str(), m_strPath.c_str()) == 0;
    if (!ok) remove(m_strPart.c_str());
    return ok ? TRUE : FALSE;
}
