// Writes a file so that it replaces the one of that name whole or not at all:
// the bytes go to "<name>.part" beside it, renamed over the name on Commit.
// A writer that fails leaves the old file, if any, and no part file.
#pragma once

#include <cstdio>
#include <string>

#include "platform/base/WinTypes.h"

class CReplacingFile {
public:
    // pszWinPath is a Windows-shaped GBK path.
    explicit CReplacingFile(const char* pszWinPath);
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Null when the part file could not be made.
    FILE* File() const { return m_pFile; }
    // Closes the part file and puts it in place; FALSE (part removed) on any failure.
    BOOL Commit();

private:
    std::string m_strPath;
    std::string m_strPart;
    FILE* m_pFile = nullptr;
};
