/*
 * Keeps a byte string in m_str and searches, maps case and trims by walking whole GBK characters.
 * A walk starts at index 0 and advances with NextChar, because a byte picked from the middle
 * cannot be told to be a lead or a trail byte. Indexes, counts and lengths are in bytes, and the
 * slicing methods clamp them rather than fail. After writing through GetBuffer, call ReleaseBuffer
 * so that the length fits the text.
 */
#include "platform/base/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/Gbk.h"

namespace {

const char kBlanks[] = " \t\r\n\v\f";

bool IsAsciiUpper(unsigned char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsAsciiLower(unsigned char c) {
    return c >= 'a' && c <= 'z';
}
unsigned char FoldLower(unsigned char c) {
    return IsAsciiUpper(c) ? static_cast<unsigned char>(c + 32) : c;
}

// Needs i < n. A lead byte in the last position counts as one byte, so a walk ends exactly at n
// instead of stepping past it.
size_t CharLen(const char* s, size_t i, size_t n) {
    return (IsGbkLead(static_cast<unsigned char>(s[i])) && i + 1 < n) ? 2 : 1;
}

// True when the character s[i..i+len) is one of the characters of set.
bool CharInSet(const char* s, size_t len, const char* set) {
    // A null set matches nothing: trimming then leaves the string as it is and FindOneOf answers
    // -1.
    if (!set) return false;
    size_t n = strlen(set);
    for (size_t j = 0; j < n;) {
        size_t l = CharLen(set, j, n);
        // Lengths are compared first, so a one-byte character cannot match half of a double-byte
        // one in the set.
        if (l == len && memcmp(s, set + j, len) == 0) return true;
        j += l;
    }
    return false;
}

int ClampInt(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

CString::CString(const char* pch, int nLength) {
    if (pch && nLength > 0) m_str.assign(pch, static_cast<size_t>(nLength));
}

CString::CString(char ch, int nRepeat) {
    if (nRepeat > 0) m_str.assign(static_cast<size_t>(nRepeat), ch);
}

CString& CString::operator=(const char* psz) {
    m_str = psz ? psz : "";
    return *this;
}

CString& CString::operator=(char ch) {
    m_str.assign(1, ch);
    return *this;
}

size_t CString::NextChar(size_t i) const {
    return i + CharLen(m_str.data(), i, m_str.size());
}

char CString::GetAt(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetLength()) return 0;
    return m_str[static_cast<size_t>(nIndex)];
}

void CString::SetAt(int nIndex, char ch) {
    if (nIndex < 0 || nIndex >= GetLength()) return;
    m_str[static_cast<size_t>(nIndex)] = ch;
}

CString CString::Left(int nCount) const {
    return CString(m_str.substr(0, static_cast<size_t>(ClampInt(nCount, 0, GetLength()))));
}

CString CString::Mid(int nFirst) const {
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const {
    int first = ClampInt(nFirst, 0, GetLength());
    // first is clamped already, so the upper bound is never negative. For length 5, Mid(3, 10)
    // takes first 3 and count 2, and Mid(-2, 3) takes bytes 0 to 2.
    int count = ClampInt(nCount, 0, GetLength() - first);
    return CString(m_str.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int nCount) const {
    int count = ClampInt(nCount, 0, GetLength());
    return CString(m_str.substr(m_str.size() - static_cast<size_t>(count)));
}

int CString::Find(char ch, int nStart) const {
    if (nStart < 0) nStart = 0;
    // Walks from 0 even when nStart is larger, as nStart may fall inside a character. NextChar(i)
    // == i + 1 picks single-byte characters: in the bytes 0x81 0x41 0x41, Find('A') answers 2,
    // since the byte at 1 is a trail byte.
    for (size_t i = 0; i < m_str.size(); i = NextChar(i)) {
        if (static_cast<int>(i) >= nStart && NextChar(i) == i + 1 && m_str[i] == ch)
            return static_cast<int>(i);
    }
    return -1;
}

int CString::Find(const char* pszSub, int nStart) const {
    if (nStart < 0) nStart = 0;
    if (nStart > GetLength() || !pszSub) return -1;
    size_t n = strlen(pszSub);
    // An empty substring matches at nStart itself, which may equal the length: Find("", 3) on a
    // string of 3 bytes answers 3.
    if (n == 0) return nStart;
    for (size_t i = 0; i + n <= m_str.size(); i = NextChar(i)) {
        if (static_cast<int>(i) >= nStart && memcmp(m_str.data() + i, pszSub, n) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

int CString::ReverseFind(char ch) const {
    int found = -1;
    // Goes forward and keeps the last hit, because character starts cannot be found reliably from
    // the end.
    for (size_t i = 0; i < m_str.size(); i = NextChar(i)) {
        if (NextChar(i) == i + 1 && m_str[i] == ch) found = static_cast<int>(i);
    }
    return found;
}

int CString::FindOneOf(const char* pszCharSet) const {
    for (size_t i = 0; i < m_str.size(); i = NextChar(i)) {
        if (CharInSet(m_str.data() + i, NextChar(i) - i, pszCharSet)) return static_cast<int>(i);
    }
    return -1;
}

int CString::Replace(char chOld, char chNew) {
    int count = 0;
    for (size_t i = 0; i < m_str.size(); i = NextChar(i)) {
        if (NextChar(i) == i + 1 && m_str[i] == chOld) {
            m_str[i] = chNew;
            ++count;
        }
    }
    return count;
}

// Matches are sought at character starts and replaced text is not searched again: replacing "aa"
// with "a" in "aaaa" gives "aa" and answers 2. A null pszNew deletes the matches.
int CString::Replace(const char* pszOld, const char* pszNew) {
    if (!pszOld || !*pszOld) return 0;
    size_t n = strlen(pszOld);
    const char* repl = pszNew ? pszNew : "";
    std::string out;
    int count = 0;
    size_t i = 0;
    while (i < m_str.size()) {
        if (i + n <= m_str.size() && memcmp(m_str.data() + i, pszOld, n) == 0) {
            out += repl;
            i += n;
            ++count;
        } else {
            size_t next = NextChar(i);
            out.append(m_str, i, next - i);
            i = next;
        }
    }
    // m_str stays untouched until here, so pszOld and pszNew may point into it.
    if (count) m_str.swap(out);
    return count;
}

int CString::Remove(char ch) {
    std::string out;
    int count = 0;
    for (size_t i = 0; i < m_str.size();) {
        size_t next = NextChar(i);
        if (next == i + 1 && m_str[i] == ch)
            ++count;
        else
            out.append(m_str, i, next - i);
        i = next;
    }
    if (count) m_str.swap(out);
    return count;
}

int CString::Insert(int nIndex, const char* psz) {
    if (psz) m_str.insert(static_cast<size_t>(ClampInt(nIndex, 0, GetLength())), psz);
    return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
    // Unlike in Insert, an index outside the string is not clamped: nothing is erased.
    if (nIndex >= 0 && nIndex < GetLength() && nCount > 0) {
        m_str.erase(static_cast<size_t>(nIndex),
                    static_cast<size_t>(ClampInt(nCount, 0, GetLength() - nIndex)));
    }
    return GetLength();
}

CString& CString::MakeLower() {
    for (size_t i = 0; i < m_str.size(); i = NextChar(i)) {
        unsigned char c = static_cast<unsigned char>(m_str[i]);
        // Changing one ASCII letter for another keeps the character lengths, so the walk stays
        // right while the string changes.
        if (NextChar(i) == i + 1 && IsAsciiUpper(c)) m_str[i] = static_cast<char>(c + 32);
    }
    return *this;
}

CString& CString::MakeUpper() {
    for (size_t i = 0; i < m_str.size(); i = NextChar(i)) {
        unsigned char c = static_cast<unsigned char>(m_str[i]);
        if (NextChar(i) == i + 1 && IsAsciiLower(c)) m_str[i] = static_cast<char>(c - 32);
    }
    return *this;
}

CString& CString::MakeReverse() {
    std::string out(m_str.size(), '\0');
    size_t end = m_str.size();
    for (size_t i = 0; i < m_str.size();) {
        size_t next = NextChar(i);
        // Fills out from the back, copying each character with its bytes in order. For 'a', a
        // double-byte character and 'b', end goes 4, 3, 1, 0, so the pair lands intact at 1 and 2.
        end -= next - i;
        memcpy(out.data() + end, m_str.data() + i, next - i);
        i = next;
    }
    m_str.swap(out);
    return *this;
}

CString& CString::TrimLeft() {
    return TrimLeft(kBlanks);
}

CString& CString::TrimLeft(char chTarget) {
    char set[2] = {chTarget, '\0'};
    return TrimLeft(set);
}

CString& CString::TrimLeft(const char* pszTargets) {
    size_t i = 0;
    while (i < m_str.size() && CharInSet(m_str.data() + i, NextChar(i) - i, pszTargets)) i = NextChar(i);
    m_str.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    return TrimRight(kBlanks);
}

CString& CString::TrimRight(char chTarget) {
    char set[2] = {chTarget, '\0'};
    return TrimRight(set);
}

CString& CString::TrimRight(const char* pszTargets) {
    // Walk forward so that trail bytes are never taken for characters.
    size_t keep = 0;
    // keep is the end of the last character outside the set: "a b " leaves 3, and a string made of
    // targets alone leaves 0 and becomes empty.
    for (size_t i = 0; i < m_str.size(); i = NextChar(i)) {
        if (!CharInSet(m_str.data() + i, NextChar(i) - i, pszTargets)) keep = NextChar(i);
    }
    m_str.resize(keep);
    return *this;
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}
CString& CString::Trim(char chTarget) {
    return TrimRight(chTarget).TrimLeft(chTarget);
}
CString& CString::Trim(const char* pszTargets) {
    return TrimRight(pszTargets).TrimLeft(pszTargets);
}

int CString::Compare(const char* psz) const {
    return strcmp(m_str.c_str(), psz ? psz : "");
}

// Steps through both strings together, folding ASCII letters except in trail bytes. So 0x81 0x41
// and 0x81 0x61 differ and answer -1, while "A" and "a" answer 0.
int CString::CompareNoCase(const char* psz) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_str.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
    bool inA = false, inB = false;  // inside a double-byte character: the byte is a trail byte
    for (;; ++a, ++b) {
        unsigned char ca = inA ? *a : FoldLower(*a);
        unsigned char cb = inB ? *b : FoldLower(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
        inA = !inA && IsGbkLead(*a);
        inB = !inB && IsGbkLead(*b);
    }
}

void CString::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

static std::string FormatToString(const char* pszFormat, va_list args) {
    std::string out;
    if (!pszFormat) return out;
    va_list copy;
    // The first vsnprintf uses up its argument list, so measuring works on a copy and args is left
    // for the writing pass.
    va_copy(copy, args);
    int n = vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    if (n <= 0) return out;
    // One byte more for the NUL vsnprintf writes, dropped again below: "%d" with 42 gives n = 2, a
    // buffer of 3 and a result of 2 bytes.
    out.resize(static_cast<size_t>(n) + 1);
    vsnprintf(out.data(), out.size(), pszFormat, args);
    out.resize(static_cast<size_t>(n));
    return out;
}

// The arguments may point into this string, so build into a new one first.
void CString::FormatV(const char* pszFormat, va_list args) {
    m_str = FormatToString(pszFormat, args);
}

void CString::AppendFormat(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    // The tail is complete before m_str grows, so arguments may point into this string.
    std::string tail = FormatToString(pszFormat, args);
    va_end(args);
    m_str += tail;
}

char* CString::GetBuffer(int nMinBufLength) {
    // Grows but never shrinks. The added bytes are NULs counted in the length, so
    // ReleaseBuffer(-1) can find where the written text ends.
    if (nMinBufLength > GetLength()) m_str.resize(static_cast<size_t>(nMinBufLength), '\0');
    return m_str.data();
}

char* CString::GetBufferSetLength(int nNewLength) {
    m_str.resize(static_cast<size_t>(nNewLength < 0 ? 0 : nNewLength), '\0');
    return m_str.data();
}

void CString::ReleaseBuffer(int nNewLength) {
    // strnlen is bounded by the size, so text without a NUL keeps its full length; a given length
    // can cut the string but not extend it.
    size_t n = nNewLength < 0 ? strnlen(m_str.data(), m_str.size())
                              : std::min(static_cast<size_t>(nNewLength), m_str.size());
    m_str.resize(n);
}

CString& CString::operator+=(const CString& s) {
    m_str += s.m_str;
    return *this;
}

CString& CString::operator+=(const char* psz) {
    if (psz) m_str += psz;
    return *this;
}

CString& CString::operator+=(char ch) {
    m_str += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, const char* b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const char* a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(const CString& a, char b) {
    CString r(a);
    r += b;
    return r;
}
CString operator+(char a, const CString& b) {
    CString r(a);
    r += b;
    return r;
}

bool operator==(const CString& a, const CString& b) {
    // Compares the stored bytes in full, NULs included; the overloads that go through Compare stop
    // at the first NUL.
    return a.Str() == b.Str();
}
bool operator==(const CString& a, const char* b) {
    return a.Compare(b) == 0;
}
bool operator==(const char* a, const CString& b) {
    return b.Compare(a) == 0;
}
bool operator!=(const CString& a, const CString& b) {
    return !(a == b);
}
bool operator!=(const CString& a, const char* b) {
    return !(a == b);
}
bool operator!=(const char* a, const CString& b) {
    return !(a == b);
}
bool operator<(const CString& a, const CString& b) {
    return a.Compare(b) < 0;
}
bool operator>(const CString& a, const CString& b) {
    return a.Compare(b) > 0;
}
bool operator<=(const CString& a, const CString& b) {
    return a.Compare(b) <= 0;
}
bool operator>=(const CString& a, const CString& b) {
    return a.Compare(b) >= 0;
}
