// CString: a GBK byte string with the MFC members callers use. Searching,
// case mapping and trimming are character-aware: they never match or change
// the trail byte of a double-byte character (trail bytes can look like ASCII,
// e.g. '\\' or 'A'). Case mapping and CompareNoCase fold ASCII letters only.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>
#include <type_traits>

#if defined(__GNUC__)
#define MJ_PRINTF_FORMAT(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define MJ_PRINTF_FORMAT(fmtIndex, firstArg)
#endif

class CString {
public:
    CString() = default;
    CString(const char* psz) : m_str(psz ? psz : "") {}
    CString(const char* pch, int nLength);
    CString(char ch, int nRepeat = 1);
    CString(std::string_view sv) : m_str(sv) {}
    CString(const std::string& s) : m_str(s) {}
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(const char* psz);
    CString& operator=(char ch);

    int GetLength() const { return static_cast<int>(m_str.size()); }
    bool IsEmpty() const { return m_str.empty(); }
    void Empty() { m_str.clear(); }

    // Out-of-range indexes answer 0 (and SetAt does nothing) rather than
    // reading past the end.
    char GetAt(int nIndex) const;
    void SetAt(int nIndex, char ch);
    // A template so that any integer index beats the built-in subscript
    // through operator const char*.
    template <typename I, typename = std::enable_if_t<std::is_integral_v<I>>>
    char operator[](I nIndex) const {
        if constexpr (std::is_signed_v<I>) {
            if (nIndex < 0) return 0;
        }
        if (static_cast<unsigned long long>(nIndex) >= m_str.size()) return 0;
        return m_str[static_cast<size_t>(nIndex)];
    }

    operator const char*() const { return m_str.c_str(); }
    const char* GetString() const { return m_str.c_str(); }
    const std::string& Str() const { return m_str; }

    // Counts are clamped to the string as MFC does.
    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;

    // Answer the byte index of the match, or -1.
    int Find(char ch, int nStart = 0) const;
    int Find(const char* pszSub, int nStart = 0) const;
    int ReverseFind(char ch) const;
    int FindOneOf(const char* pszCharSet) const;

    // Answer the number of replacements / removals.
    int Replace(char chOld, char chNew);
    int Replace(const char* pszOld, const char* pszNew);
    int Remove(char ch);
    // Answer the new length.
    int Insert(int nIndex, const char* psz);
    int Delete(int nIndex, int nCount = 1);

    CString& MakeLower();
    CString& MakeUpper();
    CString& MakeReverse();

    // Without arguments: ASCII blanks (space, \t, \r, \n, \v, \f).
    CString& TrimLeft();
    CString& TrimLeft(char chTarget);
    CString& TrimLeft(const char* pszTargets);
    CString& TrimRight();
    CString& TrimRight(char chTarget);
    CString& TrimRight(const char* pszTargets);
    CString& Trim();
    CString& Trim(char chTarget);
    CString& Trim(const char* pszTargets);

    // <0, 0, >0 as strcmp (bytes compared unsigned).
    int Compare(const char* psz) const;
    int CompareNoCase(const char* psz) const;

    void Format(const char* pszFormat, ...) MJ_PRINTF_FORMAT(2, 3);
    void FormatV(const char* pszFormat, va_list args);
    void AppendFormat(const char* pszFormat, ...) MJ_PRINTF_FORMAT(2, 3);

    // The buffer holds at least nMinBufLength bytes plus a NUL. After writing
    // into it, call ReleaseBuffer: -1 takes the length up to the first NUL.
    char* GetBuffer(int nMinBufLength = 0);
    char* GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

    CString& operator+=(const CString& s);
    CString& operator+=(const char* psz);
    CString& operator+=(char ch);

private:
    // Byte index where the character after position i starts.
    size_t NextChar(size_t i) const;

    std::string m_str;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator>=(const CString& a, const CString& b);
