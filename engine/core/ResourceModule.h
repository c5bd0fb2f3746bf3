// Engine module 1001: one table of every resource the engine can use, keyed by
// NameKey, from loose files, folders, pack files, packs in memory and memory
// blocks; bytes are read on first use and kept until freed or removed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/BaseModule.h"
#include "engine/core/EngineTypes.h"
#include "engine/core/ResourcePack.h"
#include "platform/base/CString.h"

// Record flags: bit 0 on every record; 0x10 a single resource (loose file or
// memory block), 0x20 an entry of a pack.
enum : DWORD {
    RES_FLAG_SINGLE = 0x11,
    RES_FLAG_PACKED = 0x21,
};

// Largest resource read into memory; a bigger one is not read.
constexpr DWORD kResMaxBytes = 256u * 1024u * 1024u;

// An open pack file shared by all its entries.
struct ResourcePackHandle {
    std::string strPath;
    std::FILE* fp = nullptr;  // null after Release
    uint64_t nLength = 0;     // as checked at load; every entry lies inside it
};

struct ResourceRecord {
    NameKey key;           // key name: base name + class tag
    DWORD dwExtKey = 0;    // NameHash of the lower-case extension with its dot
    DWORD dwClassKey = 0;  // GetExtensionClass of it
    DWORD dwFlags = 0;
    DWORD dwOffset = 0;  // in the pack; 0 for loose files
    DWORD dwSize = 0;    // 0 for a loose file until first read
    // Loaded bytes: size + 1 bytes, the last one 0; owned by the record.
    BYTE* pData = nullptr;
    // Where the bytes come from: a loose file's path (opened on each read) or
    // a pack's shared handle; neither for memory blocks and memory packs.
    std::string strPath;
    ResourcePackHandle* pPack = nullptr;

    bool HasFile() const { return !strPath.empty() || pPack != nullptr; }
};

class ResourceModule : public BaseModule {
public:
    ResourceModule();
    ~ResourceModule() override;

    int Initialize() override { return 1; }
    // Closes every pack handle; afterwards no bytes are read from any file.
    int Release() override;
    // Posted codes are not handled: the module's queue is never drained.
    int Process() override { return 1; }
    int GetModuleId() override { return MID_RESOURCE; }
    const char* GetModuleName() override { return "ResourceModule"; }
    // 1038 AddFile (p1 path), 1039 LoadFolder (p1), 1040 LoadPackFile (p1),
    // 1041 LoadPackMemory (p1 block, p2 its length); others answer 10000.
    int HandleMessage(DWORD code, uintptr_t p1, uintptr_t p2) override;

    // Registers one loose file (replacing a record of the same key); the key is
    // {0, 0, 0} when the file cannot be opened.
    virtual void AddFile(NameKey* pOutKey, const char* pszPath, const char* pszAlias);
    // Registers a copy of the bytes under the name (replacing a record of the
    // same key); the caller keeps its block.
    virtual void AddMemory(NameKey* pOutKey, const char* pszName, const void* pData, DWORD dwSize);
    // Every file of the folder (one level), in the order of their names;
    // answers the number of files tried.
    virtual int LoadFolder(const char* pszFolder);
    // Every entry of a pack; an entry whose key is already held is skipped (but
    // counted). 0 when the pack cannot be opened or is malformed (logged and
    // reported; nothing registered).
    virtual int LoadPackFile(const char* pszPath);
    virtual int LoadPackMemory(const BYTE* pBlock, size_t nLength);
    virtual bool Contains(const NameKey& key) const;
    // The record's bytes (owned by the module; callers never free them),
    // read when needed; null when there is no record or nothing to read.
    virtual const BYTE* GetData(const NameKey& key, DWORD* pdwSize = nullptr);
    virtual ResourceRecord* GetResource(const NameKey& key);
    virtual void RemoveByName(const char* pszName);
    virtual void Remove(const NameKey& key);

    // GetData by resource name ("intro.mid" finds intro.sound).
    const BYTE* GetDataByName(const char* pszName, DWORD* pdwSize = nullptr);
    // Frees the loaded bytes; a record with a file reads them again when next
    // asked, one without (memory blocks and packs) is empty from then on.
    void FreeData(const NameKey& key);

    size_t GetRecordCount() const { return m_records.size(); }
    size_t GetPackHandleCount() const { return m_packs.size(); }
    // The text of the latest failure report (posted to MID_ERROR).
    const char* GetLastFailure() const;

private:
    void Insert(ResourceRecord&& rec, bool bReplace);
    bool ReadBytes(ResourceRecord* pRec);
    void ReportPackFailure(const CString& text, const PackFile& reader);

    std::map<NameKey, ResourceRecord> m_records;
    std::vector<std::unique_ptr<ResourcePackHandle>> m_packs;
    // Failure texts posted by pointer live here; the last few are kept.
    std::vector<CString> m_failures;
    size_t m_nNextFailure;
};
