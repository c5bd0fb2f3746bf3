/*
 * Decodes and checks resource packs, reads their entries, and builds the key under which a
 * resource is filed. Both readers pass raw header and directory bytes to Accept, which decodes
 * them, runs CheckPack and stores them only when everything fits. The path or block pointer that
 * marks a reader as open is set after that, so a refused pack stays closed with its error kept.
 * Later reads rely on these checked offsets and sizes. Key building is separate: it joins a base
 * name with a class tag and hashes the result.
 */
#include "engine/core/ResourcePack.h"

#include <cstdio>
#include <cstring>

#include "engine/core/EngineUtil.h"
#include "platform/base/Paths.h"

namespace {

// Putting the value together byte by byte gives the same result on any byte order and needs no
// alignment. Each byte is widened to DWORD first, so shifting the top one by 24 stays unsigned.
DWORD Get32(const BYTE* p) {
    return static_cast<DWORD>(p[0]) | static_cast<DWORD>(p[1]) << 8 | static_cast<DWORD>(p[2]) << 16 |
           static_cast<DWORD>(p[3]) << 24;
}

// The reverse of Get32: 0x12345678 is stored as 78 56 34 12.
void Put32(BYTE* p, DWORD v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
    p[2] = static_cast<BYTE>(v >> 16);
    p[3] = static_cast<BYTE>(v >> 24);
}

// Leaves one place for the closing zero in a buffer of MAX_PATH characters.
constexpr size_t kMaxPathChars = MAX_PATH - 1;

// Opens a Windows-shaped path for reading and tells its length.
std::FILE* OpenForRead(const std::string& winPath, uint64_t* pLength) {
    const std::string disk = MapPathToDisk(winPath.c_str());
    if (disk.empty()) return nullptr;
    std::FILE* fp = std::fopen(disk.c_str(), "rb");
    if (!fp) return nullptr;
    long size = -1;
    if (std::fseek(fp, 0, SEEK_END) == 0) size = std::ftell(fp);
    // Goes back to the start, as measuring the length left the position at the end. On failure the
    // file is closed here, so the caller has nothing to release.
    if (size < 0 || std::fseek(fp, 0, SEEK_SET) != 0) {
        std::fclose(fp);
        return nullptr;
    }
    *pLength = static_cast<uint64_t>(size);
    return fp;
}

// A short read counts as failure. Reading 0 bytes succeeds once the seek does.
bool ReadAt(std::FILE* fp, uint64_t offset, BYTE* pOut, size_t n) {
    if (std::fseek(fp, static_cast<long>(offset), SEEK_SET) != 0) return false;
    return n == 0 || std::fread(pOut, 1, n, fp) == n;
}

// Rows with fewer extensions leave the remaining slots null, so loops over exts must test each
// pointer before using it.
struct ClassRow {
    const char* tag;
    const char* exts[14];
};

// AppendClassTag's lists, searched in this order. ".midi" is a MIDI file as
// ".mid" is: the music module plays both.
const ClassRow kTagRows[] = {
    {".imge",
     {".pps", ".bmp", ".png", ".gif", ".jpg", ".jpeg", ".ico", ".tga", ".tif", ".mng", ".pcx", ".wbmp",
      ".wmf"}},
    {".sound", {".mp3", ".wav", ".mid", ".midi", ".ogg", ".sound"}},
    {".text", {".txt", ".doc"}},
    {".ini", {".ini", ".vti"}},
    {".vedio", {".avi", ".rm", ".rmvb", ".mpeg"}},
    {".script", {".vts", ".lua"}},
    {".flash", {".swf", ".flv"}},
    {".http", {".htm", ".html", ".asp", ".aspx", ".jsp", ".php", ".cgi"}},
};

// The extension class table: a separate, narrower list of 32 pairs. It
// knows no ".midi" (its class is the extension itself); the key name and
// the music module take ".midi" by the extension.
const ClassRow kClassRows[] = {
    {".imge",
     {".pps", ".png", ".jpg", ".jpeg", ".gif", ".bmp", ".mng", ".ico", ".tga", ".tif", ".pcx", ".wbmp",
      ".wmf"}},
    {".sound", {".mp3", ".wav", ".ogg", ".mid"}},
    {".script", {".lua", ".vts"}},
    {".flash", {".swf", ".flv"}},
    {".vedio", {".avi", ".rm", ".rmvb", ".mpeg"}},
    {".http", {".htm", ".asp", ".html", ".aspx", ".jsp", ".php", ".cgi"}},
};

struct ClassPair {
    DWORD ext;
    DWORD cls;
};

// Built on the first call and then reused. It holds hashes on both sides because a pack entry
// stores only the hash of its extension, not the text.
const std::vector<ClassPair>& ExtensionClassTable() {
    static const std::vector<ClassPair> table = [] {
        std::vector<ClassPair> t;
        for (const ClassRow& row : kClassRows) {
            for (const char* ext : row.exts) {
                if (ext) t.push_back({NameHash(ext), NameHash(row.tag)});
            }
        }
        return t;
    }();
    return table;
}

}  // namespace

// Keeps all the header bytes in raw as well as the two decoded counts, so that a header can be
// written back with its other bytes unchanged.
bool ReadPackHeader(const BYTE* pData, size_t nLength, PackHeader* pOut) {
    if (!pData || nLength < kPackHeaderSize) return false;
    std::memcpy(pOut->raw, pData, kPackHeaderSize);
    pOut->dwEntryCount = Get32(pData + kPackEntryCountOffset);
    pOut->dwDirCount = Get32(pData + kPackDirCountOffset);
    return true;
}

void WritePackHeader(const PackHeader& header, BYTE* pOut) {
    std::memcpy(pOut, header.raw, kPackHeaderSize);
    // The counts go in after the raw copy, which still holds the values as they were read; the
    // other order would undo any change to them.
    Put32(pOut + kPackEntryCountOffset, header.dwEntryCount);
    Put32(pOut + kPackDirCountOffset, header.dwDirCount);
}

// Reads 32 bytes without a check of its own; the caller makes sure they are there.
void ReadPackEntry(const BYTE* p, PackEntry* pOut) {
    pOut->key.rs = Get32(p);
    pOut->key.js = Get32(p + 4);
    pOut->key.h31 = Get32(p + 8);
    pOut->dwOffset = Get32(p + 12);
    pOut->dwSize = Get32(p + 16);
    pOut->dwExtKey = Get32(p + 20);
    // Carried along so that WritePackEntry can put back the same words.
    pOut->dwReserved[0] = Get32(p + 24);
    pOut->dwReserved[1] = Get32(p + 28);
}

void WritePackEntry(const PackEntry& e, BYTE* p) {
    Put32(p, e.key.rs);
    Put32(p + 4, e.key.js);
    Put32(p + 8, e.key.h31);
    Put32(p + 12, e.dwOffset);
    Put32(p + 16, e.dwSize);
    Put32(p + 20, e.dwExtKey);
    Put32(p + 24, e.dwReserved[0]);
    Put32(p + 28, e.dwReserved[1]);
}

const char* PackErrorText(PackError error) {
    switch (error) {
        case PackError::None:
            return "ok";
        case PackError::CannotOpen:
            return "cannot open";
        case PackError::Truncated:
            return "shorter than its header";
        case PackError::DirectoryPastEnd:
            return "directory past the end";
        case PackError::EntryCountTooLarge:
            return "entry count above the directory count";
        case PackError::EntryPastEnd:
            return "entry past the end";
        case PackError::BadEntrySize:
            return "entry size 0xFFFFFFFF";
    }
    return "?";
}

// The tests build on each other, so their order matters: the header must fit before its size is
// subtracted, and the counts must agree before the directory is indexed.
PackError CheckPack(const PackHeader& header, const std::vector<PackEntry>& directory, uint64_t nPackLength,
                    DWORD* pBadIndex) {
    if (pBadIndex) *pBadIndex = 0;
    // Without this the unsigned subtraction below would wrap to a huge number for a pack shorter
    // than 176 bytes.
    if (nPackLength < kPackHeaderSize) return PackError::Truncated;
    // 64-bit products: a directory count whose size wraps 32 bits cannot pass.
    if (static_cast<uint64_t>(header.dwDirCount) * kPackEntrySize > nPackLength - kPackHeaderSize)
        return PackError::DirectoryPastEnd;
    // The second test protects the loop below, which indexes the vector up to dwEntryCount.
    // Directory entries beyond that count are not checked, as they are not registered.
    if (header.dwEntryCount > header.dwDirCount || directory.size() < header.dwEntryCount)
        return PackError::EntryCountTooLarge;
    for (DWORD i = 0; i < header.dwEntryCount; ++i) {
        const PackEntry& e = directory[i];
        if (pBadIndex) *pBadIndex = i;
        if (e.dwSize == 0xFFFFFFFFu) return PackError::BadEntrySize;
        // An entry may end exactly at the end of the pack: with 1000 bytes, offset 900 and size
        // 100 pass, while size 101 is refused.
        if (static_cast<uint64_t>(e.dwOffset) + e.dwSize > nPackLength) return PackError::EntryPastEnd;
    }
    // The loop leaves the index of the last good entry behind, so it is cleared for a pack that
    // passed.
    if (pBadIndex) *pBadIndex = 0;
    return PackError::None;
}

// Each early return leaves m_strPath empty, which is what IsOpen tests.
PackFile::PackFile(const char* pszPath) {
    std::string path = pszPath ? pszPath : "";
    if (path.empty() || path.size() > kMaxPathChars) {
        m_error = PackError::CannotOpen;
        return;
    }
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    uint64_t length = 0;
    std::FILE* fp = OpenForRead(path, &length);
    if (!fp) {
        m_error = PackError::CannotOpen;
        return;
    }
    BYTE header[kPackHeaderSize];
    PackHeader parsed;
    bool ok = length >= kPackHeaderSize && ReadAt(fp, 0, header, kPackHeaderSize) &&
              ReadPackHeader(header, kPackHeaderSize, &parsed);
    std::vector<BYTE> dir;
    // The count is multiplied in 64 bits: 0x08000001 entries need 0x100000020 bytes, which 32 bits
    // would cut down to 32 and let through.
    if (!ok) {
        m_error = PackError::Truncated;
    } else if (static_cast<uint64_t>(parsed.dwDirCount) * kPackEntrySize > length - kPackHeaderSize) {
        m_error = PackError::DirectoryPastEnd;  // refused before allocating it
        ok = false;
    } else {
        dir.resize(static_cast<size_t>(parsed.dwDirCount) * kPackEntrySize);
        ok = ReadAt(fp, kPackHeaderSize, dir.data(), dir.size());
        if (!ok) m_error = PackError::Truncated;
    }
    std::fclose(fp);
    // The file is already closed here; ReadEntry opens it again by this path. Accept sets m_error
    // itself when it refuses the pack.
    if (ok && Accept(header, dir.data(), dir.size(), length)) m_strPath = path;
}

PackFile::~PackFile() {
    Close();
}

bool PackFile::Accept(const BYTE* pHeader, const BYTE* pDirectory, size_t nDirectoryBytes,
                      uint64_t nPackLength) {
    PackHeader header;
    if (!ReadPackHeader(pHeader, kPackHeaderSize, &header)) {
        m_error = PackError::Truncated;
        return false;
    }
    std::vector<PackEntry> directory;
    // When the bytes given are too few, the directory stays empty and nothing is read past them;
    // CheckPack then names the error.
    if (static_cast<uint64_t>(header.dwDirCount) * kPackEntrySize <= nDirectoryBytes) {
        directory.resize(header.dwDirCount);
        for (DWORD i = 0; i < header.dwDirCount; ++i)
            ReadPackEntry(pDirectory + static_cast<size_t>(i) * kPackEntrySize, &directory[i]);
    }
    m_error = CheckPack(header, directory, nPackLength, &m_dwBadIndex);
    if (m_error != PackError::None) return false;
    // Members are set only after the checks, so a refused pack leaves the header and directory
    // empty.
    m_header = header;
    m_directory = std::move(directory);
    m_nPackLength = nPackLength;
    m_nCursor = 0;
    return true;
}

PackEntry PackFile::GetEntry() const {
    return m_nCursor < m_header.dwEntryCount ? m_directory[m_nCursor] : PackEntry{};
}

// Lets a caller visit each entry once with Rewind, then GetEntry, then FindNext(0) until it
// answers 0. With 3 entries the cursor goes 0, 1, 2, and the next call answers 0 with the cursor
// still at 2.
int PackFile::FindNext(DWORD dwExtKey) {
    // Written as cursor + 1 >= count so that a count of 0 never wraps.
    if (static_cast<uint64_t>(m_nCursor) + 1 >= m_header.dwEntryCount) return 0;
    ++m_nCursor;
    if (dwExtKey == 0) return 1;
    // The search starts after the entry the cursor stood on, so that one is not tested; after
    // Rewind, look at GetEntry first.
    for (;;) {
        if (m_directory[m_nCursor].dwExtKey == dwExtKey) return 1;
        if (m_nCursor + 1 >= m_header.dwEntryCount) return 0;
        ++m_nCursor;
    }
}

// Opens and closes the file on each call, so an idle reader holds no descriptor.
int PackFile::ReadEntry(DWORD index, BYTE* pBuffer, DWORD dwBufferSize) {
    if (!IsOpen() || index >= m_header.dwEntryCount || !pBuffer) return 0;
    const PackEntry& e = m_directory[index];
    if (dwBufferSize < e.dwSize) return 0;
    uint64_t length = 0;
    std::FILE* fp = OpenForRead(m_strPath, &length);
    if (!fp) return 0;
    // The file may have changed since it was checked.
    const bool ok =
        static_cast<uint64_t>(e.dwOffset) + e.dwSize <= length && ReadAt(fp, e.dwOffset, pBuffer, e.dwSize);
    std::fclose(fp);
    return ok ? 1 : 0;
}

std::unique_ptr<BYTE[]> PackFile::LoadEntry(DWORD index) {
    if (!IsOpen() || index >= m_header.dwEntryCount) return nullptr;
    const DWORD size = m_directory[index].dwSize;
    // An empty entry gets one byte so that there is still a buffer to return; that byte is not
    // set. The buffer has no closing zero and does not carry its length.
    std::unique_ptr<BYTE[]> buf(new BYTE[size ? size : 1]);
    if (!ReadEntry(index, buf.get(), size)) return nullptr;
    return buf;
}

// A zeroed header means an entry count of 0, so GetEntry, FindNext and ReadEntry turn away before
// they would index the emptied directory.
void PackFile::Close() {
    m_directory.clear();
    m_directory.shrink_to_fit();
    m_header = PackHeader{};
}

// Uses the protected default constructor of PackFile, so no file is touched and m_strPath stays
// empty; m_pBlock marks this reader as open instead.
PackMemory::PackMemory(const BYTE* pBlock, size_t nLength) {
    if (!pBlock) {
        m_error = PackError::CannotOpen;
        return;
    }
    if (nLength < kPackHeaderSize) {
        m_error = PackError::Truncated;
        return;
    }
    // Everything after the header is offered as directory bytes, resource data included; Accept
    // decodes only as many entries as the header counts.
    const size_t dirBytes = nLength - kPackHeaderSize;
    if (Accept(pBlock, pBlock + kPackHeaderSize, dirBytes, nLength)) m_pBlock = pBlock;
}

PackMemory::~PackMemory() = default;

int PackMemory::ReadEntry(DWORD index, BYTE* pBuffer, DWORD dwBufferSize) {
    if (!IsOpen() || index >= m_header.dwEntryCount || !pBuffer) return 0;
    const PackEntry& e = m_directory[index];
    if (dwBufferSize < e.dwSize) return 0;
    // Offset and size were checked against the block's length at construction, so the block must
    // keep that length and stay alive.
    if (e.dwSize) std::memcpy(pBuffer, m_pBlock + e.dwOffset, e.dwSize);
    return 1;
}

std::unique_ptr<BYTE[]> PackMemory::LoadEntry(DWORD index) {
    if (!IsOpen() || index >= m_header.dwEntryCount) return nullptr;
    const DWORD size = m_directory[index].dwSize;
    std::unique_ptr<BYTE[]> buf(new BYTE[size ? size : 1]);
    // The result can be ignored: the reader is open, the index is valid and the buffer is large
    // enough, which are the conditions ReadEntry tests.
    ReadEntry(index, buf.get(), size);
    return buf;
}

// The tag takes the place of the extension: "intro" with ".midi" becomes "intro.sound", while an
// extension in no list, such as ".dat", gives "intro.dat". A null extension appends nothing.
int AppendClassTag(std::string* pName, const char* pszExt) {
    const char* ext = pszExt ? pszExt : "";
    for (const ClassRow& row : kTagRows) {
        for (const char* known : row.exts) {
            if (known && std::strcmp(known, ext) == 0) {
                *pName += row.tag;
                return 1;
            }
        }
    }
    *pName += ext;
    return 0;
}

// Works from the hash alone, and with the narrower list: the hash of ".midi" comes back unchanged
// although AppendClassTag files it under ".sound".
DWORD GetExtensionClass(DWORD dwExtKey) {
    for (const ClassPair& p : ExtensionClassTable()) {
        if (p.ext == dwExtKey) return p.cls;
    }
    return dwExtKey;
}

// "snd\intro.mp3" gives the text "intro.sound", and so does "intro.wav" in another folder, so the
// two share one key. dwExtKey still tells them apart.
bool MakeResourceKey(const char* pszName, const char* pszAlias, ResourceKey* pOut) {
    char ext[MAX_PATH];
    char base[MAX_PATH];
    const char* name = pszName ? pszName : "";
    if (std::strlen(name) > kMaxPathChars) return false;
    GetFileExtLower(name, ext, sizeof(ext));
    // An alias replaces only the base name; the extension still comes from pszName. An empty alias
    // counts as given, and the key text is then just the tag or extension.
    if (pszAlias) {
        if (std::strlen(pszAlias) > kMaxPathChars) return false;
        std::strcpy(base, pszAlias);
    } else if (!GetFileTitle(name, base, sizeof(base))) {
        return false;
    }
    // Filled in a local first, so *pOut is untouched when the function answers false.
    ResourceKey out;
    out.strKeyText = base;
    AppendClassTag(&out.strKeyText, ext);
    out.key = NameKey(out.strKeyText.c_str());
    out.dwExtKey = NameHash(ext);
    out.dwClassKey = GetExtensionClass(out.dwExtKey);
    *pOut = std::move(out);
    return true;
}
