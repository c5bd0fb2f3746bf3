// Resource packs (.vtr): a 176-byte header, a directory of 32-byte entries and
// the resources' bytes. PackFile reads a pack on disk, PackMemory one already
// in memory. Every count, offset and size is checked against the pack's real
// length before anything is registered; a pack that fails is refused whole.
// Also the rule that turns a resource's file name into its key name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineTypes.h"
#include "platform/base/WinTypes.h"

constexpr DWORD kPackHeaderSize = 176;
constexpr DWORD kPackEntrySize = 32;
constexpr DWORD kPackEntryCountOffset = 100;  // entries registered
constexpr DWORD kPackDirCountOffset = 104;    // entries stored after the header

// The header is carried as it stands; only the two counts are read.
struct PackHeader {
    BYTE raw[kPackHeaderSize] = {};
    DWORD dwEntryCount = 0;
    DWORD dwDirCount = 0;
};

// Directory entry; stored little-endian at these offsets: key 0-11, offset
// 12, size 16, extension key 20, two unread words 24-31.
struct PackEntry {
    NameKey key;         // NameKey of the key name (base name + class tag)
    DWORD dwOffset = 0;  // from the start of the pack
    DWORD dwSize = 0;
    DWORD dwExtKey = 0;  // NameHash of the lower-case extension with its dot
    DWORD dwReserved[2] = {0, 0};
};

// Reads the header; false when fewer than kPackHeaderSize bytes are given.
bool ReadPackHeader(const BYTE* pData, size_t nLength, PackHeader* pOut);
void WritePackHeader(const PackHeader& header, BYTE* pOut);
void ReadPackEntry(const BYTE* p32, PackEntry* pOut);
void WritePackEntry(const PackEntry& entry, BYTE* p32);

// Why a pack was refused.
enum class PackError {
    None,
    CannotOpen,          // no such file, or it cannot be read
    Truncated,           // shorter than its header
    DirectoryPastEnd,    // the directory does not fit in the pack
    EntryCountTooLarge,  // more entries registered than the directory holds
    EntryPastEnd,        // an entry's bytes lie (partly) outside the pack
    BadEntrySize,        // an entry of size 0xFFFFFFFF
};
const char* PackErrorText(PackError error);

// Checks the counts against each other and the directory and every registered
// entry against a pack of nPackLength bytes. pBadIndex gets the first bad entry.
PackError CheckPack(const PackHeader& header, const std::vector<PackEntry>& directory, uint64_t nPackLength,
                    DWORD* pBadIndex = nullptr);

class PackFile {
public:
    // Copies the path (at most 259 characters, '/' taken as '\'), reads the
    // header and directory and checks them; a pack that cannot be opened or
    // fails the checks leaves the reader closed, with the reason kept.
    explicit PackFile(const char* pszPath);
    virtual ~PackFile();
    PackFile(const PackFile&) = delete;
    PackFile& operator=(const PackFile&) = delete;

    // 0 when the index is not a registered entry, the buffer is smaller than
    // the entry or the bytes cannot be read; else copies them and answers 1.
    virtual int ReadEntry(DWORD index, BYTE* pBuffer, DWORD dwBufferSize);
    // The entry's bytes in a new buffer of exactly its size (a buffer of one
    // byte for an empty entry); null when closed, for a bad index or a failed read.
    virtual std::unique_ptr<BYTE[]> LoadEntry(DWORD index);
    virtual bool IsOpen() const { return !m_strPath.empty(); }

    void Rewind() { m_nCursor = 0; }
    // The entry at the cursor (an empty entry when the pack has none).
    PackEntry GetEntry() const;
    // Moves to the next registered entry (key 0) or the next one whose
    // extension key is dwExtKey; 0 when there is none, the cursor then stays
    // (key 0) or stands on the last entry.
    int FindNext(DWORD dwExtKey);
    void Close();

    DWORD GetEntryCount() const { return m_header.dwEntryCount; }
    DWORD GetCursor() const { return m_nCursor; }
    const PackHeader& GetHeader() const { return m_header; }
    const std::string& GetPath() const { return m_strPath; }
    uint64_t GetPackLength() const { return m_nPackLength; }
    PackError GetError() const { return m_error; }
    DWORD GetBadIndex() const { return m_dwBadIndex; }

protected:
    PackFile() = default;
    // Takes the header and directory bytes of a pack of nPackLength bytes;
    // false (nothing kept) when they fail the checks.
    bool Accept(const BYTE* pHeader, const BYTE* pDirectory, size_t nDirectoryBytes, uint64_t nPackLength);

    PackHeader m_header;
    std::vector<PackEntry> m_directory;
    std::string m_strPath;  // empty when closed
    DWORD m_nCursor = 0;
    uint64_t m_nPackLength = 0;
    PackError m_error = PackError::None;
    DWORD m_dwBadIndex = 0;
};

// A pack in a block the caller keeps alive while the reader is used.
class PackMemory : public PackFile {
public:
    PackMemory(const BYTE* pBlock, size_t nLength);
    ~PackMemory() override;

    int ReadEntry(DWORD index, BYTE* pBuffer, DWORD dwBufferSize) override;
    std::unique_ptr<BYTE[]> LoadEntry(DWORD index) override;
    bool IsOpen() const override { return m_pBlock != nullptr; }

private:
    const BYTE* m_pBlock = nullptr;  // null when closed
};

// Appends the class tag of a known extension (lower case, with its dot;
// compared case-sensitively) and answers 1, else appends the extension itself
// and answers 0.
int AppendClassTag(std::string* pName, const char* pszExt);
// The class hash of an extension hash, or the hash itself for an extension no
// class knows.
DWORD GetExtensionClass(DWORD dwExtKey);

// Key of a resource name: base (the file name without folder and extension,
// or the alias when given) + the class tag of its lower-case extension.
struct ResourceKey {
    std::string strKeyText;
    NameKey key;
    DWORD dwExtKey = 0;
    DWORD dwClassKey = 0;
};
// False when the name or alias has no room in a Windows path (259 characters).
bool MakeResourceKey(const char* pszName, const char* pszAlias, ResourceKey* pOut);
