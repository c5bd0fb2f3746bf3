/*
 * Serves machine, file, sound and text helpers that are mostly independent of each other. Two
 * things are shared: qorb.ini, from which the machine id and the hall's path are read, and a cache
 * of sound bytes behind a mutex. The folder functions build on one another, from the ini path to
 * the program path to the root folder to the files below it.
 */
#include "framework/app/PlatformUtil.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/base/Gbk.h"
#include "platform/base/NetAdapters.h"
#include "platform/base/Paths.h"
#include "platform/base/Profile.h"
#include "platform/base/SystemFolder.h"
#include "platform/base/SystemSound.h"
#include "util/YskUtil.h"

namespace {

// Hardware addresses are collected into this many bytes; the id is the first
// 31 hex digits of all of them.
constexpr int kAddressBytes = 128;

// A sound resource is a short WAVE; anything larger is not ours.
constexpr long kMaxSoundBytes = 16L * 1024 * 1024;

struct WealthRow {
    int nThreshold;
    const char* pszTitle;
};

// 100 x 2^k for k = 18 down to 0; the first row the amount reaches wins.
const WealthRow kWealthTitles[] = {
    {26214400, "世界首富"}, {13107200, "超级大富豪"}, {6553600, "超级富豪"}, {3276800, "大富豪"},
    {1638400, "富豪"},      {819200, "董事长"},       {409600, "副董事长"},  {204800, "董事"},
    {102400, "总裁"},       {51200, "副总裁"},        {25600, "总经理"},     {12800, "副总经理"},
    {6400, "经理"},         {3200, "副经理"},         {1600, "主管"},        {800, "副主管"},
    {400, "正式工"},        {200, "合同工"},          {100, "临时工"},       {0, "待业"},
};
const char kDebtTitle[] = "负债";

// atoi's reading (leading white space, sign, digits), kept inside int.
int ReadInt(const char* psz) {
    // strtol answers 0 for text without digits and stops at the limits of long on overflow; the
    // two tests then bring a wider long back into int.
    char* end = nullptr;
    long v = strtol(psz, &end, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

std::mutex g_soundMutex;
std::map<UINT, std::vector<BYTE>> g_sounds;  // never shrinks: playing sounds point into it

// The size is checked before the buffer grows, so an empty or oversized file costs no memory. On
// FALSE the vector may already be resized or partly filled, and the caller must drop it.
bool ReadSoundFile(const CString& path, std::vector<BYTE>* pBytes) {
    std::string disk = MapPathToDisk(path);
    FILE* f = fopen(disk.c_str(), "rb");
    if (f == nullptr) return false;
    bool ok = fseek(f, 0, SEEK_END) == 0;
    long size = ok ? ftell(f) : -1;
    ok = ok && size > 0 && size <= kMaxSoundBytes && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        pBytes->resize(static_cast<size_t>(size));
        ok = fread(pBytes->data(), 1, pBytes->size(), f) == pBytes->size();
    }
    fclose(f);
    return ok;
}

}  // namespace

char* TrimSpaces(char* pszText) {
    if (pszText == nullptr) return pszText;
    size_t len = strlen(pszText);
    size_t start = 0;
    while (start < len && pszText[start] == ' ') ++start;
    while (len > start && pszText[len - 1] == ' ') --len;
    // Source and target overlap, hence memmove. For a text of three blanks start and len are both
    // 3: nothing moves and the NUL lands at index 0.
    memmove(pszText, pszText + start, len - start);
    pszText[len - start] = '\0';
    return pszText;
}

CString GetHallIniPath() {
    char folder[4096];
    UINT n = GetSystemDirectory(folder, sizeof(folder));
    // GetSystemDirectory answers 0 on failure and the needed size when the buffer is too small;
    // both cases fall back to the bare file name.
    if (n == 0 || n >= sizeof(folder)) return CString("qorb.ini");
    return CString(folder) + "\\qorb.ini";
}

// Gathers the addresses of the Ethernet adapters in the order they are listed, so a changed
// adapter order can change the id. The 31 digits cover 15 and a half bytes: two 6-byte addresses
// and part of a third. With one such adapter, 12 digits come from it and the rest from the zeroed
// buffer.
void GetHallUniqueID(char* pszOut) {
    if (pszOut == nullptr) return;
    memset(pszOut, 0, HALL_UNIQUE_ID_SIZE);
    BYTE addresses[kAddressBytes] = {};
    int used = 0;
    bool bEthernet = false;
    for (const PlatNetAdapter& a : PlatGetNetAdapters()) {
        if (a.dwType != MIB_IF_TYPE_ETHERNET) continue;
        bEthernet = true;
        int n = static_cast<int>(a.uAddressLength < MAX_ADAPTER_ADDRESS_LENGTH ? a.uAddressLength
                                                                               : MAX_ADAPTER_ADDRESS_LENGTH);
        // Once the buffer is full n becomes 0, and further adapters add nothing.
        if (n > kAddressBytes - used) n = kAddressBytes - used;
        memcpy(addresses + used, a.address, static_cast<size_t>(n));
        used += n;
    }
    CString ini = GetHallIniPath();
    if (bEthernet) {
        CString hex;
        BytesToHex(addresses, kAddressBytes, hex);
        // Copies 31 characters; the memset above has already put the NUL in the last byte.
        memcpy(pszOut, hex.GetString(), HALL_UNIQUE_ID_SIZE - 1);
    } else {
        GetPrivateProfileString("SYSTEM", "UniqueID", "", pszOut, HALL_UNIQUE_ID_SIZE, ini);
    }
    TrimSpaces(pszOut);
    // An id made up here is written back, so that a later run without Ethernet adapters reads the
    // same one.
    if (FillRandomIdIfEmpty(pszOut)) WritePrivateProfileString("SYSTEM", "UniqueID", pszOut, ini);
}

CString GetHallExePath() {
    char path[HALL_EXE_PATH_MAX + 1] = {};
    GetPrivateProfileString("SYSTEM", "ExePath", "", path, sizeof(path), GetHallIniPath());
    return CString(path);
}

CString GetHallRootDir() {
    CString root;
    SplitPath(GetHallExePath(), SPLIT_DRIVE | SPLIT_DIR, root);
    return root;
}

CString GetAdvertDomainFile() {
    // With no hall path kept, the root is empty and this becomes a relative path.
    return GetHallRootDir() + "Share\\advert\\domain.dat";
}

CString GetSoundResourcePath(UINT uId) {
    CString folder;
    GetModuleFolder(folder);
    CString path;
    path.Format("%sresources\\sound\\%u.wav", folder.GetString(), uId);
    return path;
}

BOOL PlaySoundResource(UINT uId, UINT uFlags) {
    const BYTE* pData = nullptr;
    DWORD dwLength = 0;
    {
        // The lock covers both lookup and load, so two threads cannot read the same file twice. A
        // failed load is not cached, and the next call tries the disk again.
        std::lock_guard<std::mutex> lock(g_soundMutex);
        auto it = g_sounds.find(uId);
        if (it == g_sounds.end()) {
            std::vector<BYTE> bytes;
            if (!ReadSoundFile(GetSoundResourcePath(uId), &bytes)) return FALSE;
            it = g_sounds.emplace(uId, std::move(bytes)).first;
        }
        // The pointer is used after the lock is gone. That holds because map entries stay in place
        // when others are added, and no entry is removed or changed.
        pData = it->second.data();
        dwLength = static_cast<DWORD>(it->second.size());
    }
    return PlatPlaySoundMemory(pData, dwLength, uFlags | SND_MEMORY | SND_NODEFAULT);
}

// Walks the rows from the highest threshold down, so their order matters: 5000 misses 6400 and
// stops at 3200, "副经理". A negative amount reaches no row, not even 0, and keeps the debt title.
char* GetWealthTitle(int nSilver, char* pszOut, int nOutSize) {
    if (pszOut == nullptr || nOutSize < 1) return pszOut;
    const char* pszTitle = kDebtTitle;
    for (const WealthRow& row : kWealthTitles) {
        if (nSilver >= row.nThreshold) {
            pszTitle = row.pszTitle;
            break;
        }
    }
    size_t n = GbkSafeCut(pszTitle, strlen(pszTitle), static_cast<size_t>(nOutSize - 1));
    memcpy(pszOut, pszTitle, n);
    pszOut[n] = '\0';
    return pszOut;
}

COLORREF ParseColorText(const char* pszText, COLORREF crDefault) {
    if (pszText == nullptr || *pszText == '\0') return crDefault;
    CString text(pszText);
    int red = ReadInt(text);
    int blank = text.Find(' ');
    if (blank >= 0) text = text.Mid(blank + 1);
    // Drops further blanks between the first two numbers; otherwise the next Find would stop at
    // one of them and blue would read the green number again.
    text.Trim();
    int green = ReadInt(text);
    blank = text.Find(' ');
    if (blank >= 0) text = text.Mid(blank + 1);
    // "10 20 30" is cut to "20 30" and then "30", giving 0x1E140A, with red in the low byte.
    int blue = ReadInt(text);
    // Each value keeps its low byte, as the RGB packing does.
    return static_cast<COLORREF>(static_cast<BYTE>(red)) |
           (static_cast<COLORREF>(static_cast<BYTE>(green)) << 8) |
           (static_cast<COLORREF>(static_cast<BYTE>(blue)) << 16);
}

CString IntToText(int n) {
    CString text;
    text.Format("%d", n);
    return text;
}
