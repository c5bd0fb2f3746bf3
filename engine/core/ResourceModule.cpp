/*
 * Keeps a table from resource key to record and fetches each resource's bytes through it.
 * Registering a loose file or an entry of a pack on disk only notes where the bytes lie; memory
 * blocks and packs in memory are copied at once. GetData goes through GetResource, which calls
 * ReadBytes when a record has a file but no bytes yet, and the result stays in the record. Loose
 * files and memory blocks replace a record of the same key, while pack entries give way to it.
 * Records own their bytes through raw pointers, so code that drops a record must free them first.
 */
#include "engine/core/ResourceModule.h"

#include <cinttypes>
#include <cstring>

#include "engine/core/EngineUtil.h"
#include "platform/base/FolderList.h"
#include "platform/base/Paths.h"

namespace {

// Size of the ring of failure texts. A posted pointer stays good until eight further failures have
// been reported, because the ninth text goes into the slot of the first.
constexpr size_t kKeptFailures = 8;

// Null when the path maps to nothing on disk or the file cannot be opened. The caller closes the
// handle.
std::FILE* OpenDisk(const std::string& winPath) {
    const std::string disk = MapPathToDisk(winPath.c_str());
    return disk.empty() ? nullptr : std::fopen(disk.c_str(), "rb");
}

// The size is widened before the 1 is added, so the sum is not done in 32 bits. A size of 0 still
// gives a one-byte block, so an empty resource has a non-null pData and counts as loaded.
BYTE* NewTerminated(DWORD size) {
    BYTE* p = new BYTE[static_cast<size_t>(size) + 1];
    p[size] = 0;
    return p;
}

}  // namespace

ResourceModule::ResourceModule() : m_failures(kKeptFailures), m_nNextFailure(0) {}

// Records have no destructor that frees pData, so the bytes are deleted here by hand before the
// map is cleared.
ResourceModule::~ResourceModule() {
    Release();
    for (auto& [key, rec] : m_records) delete[] rec.pData;
    m_records.clear();
}

// The handle objects stay in m_packs with a null fp, so the pPack pointers in the records remain
// valid and ReadBytes simply fails on them. Bytes already loaded can still be fetched, and a
// second call finds nothing left to close.
int ResourceModule::Release() {
    for (auto& pack : m_packs) {
        if (pack->fp) std::fclose(pack->fp);
        pack->fp = nullptr;
    }
    // Loose files are opened per read: forgetting their paths stops them too.
    for (auto& [key, rec] : m_records) rec.strPath.clear();
    return 1;
}

int ResourceModule::HandleMessage(DWORD code, uintptr_t p1, uintptr_t p2) {
    const char* text = reinterpret_cast<const char*>(p1);
    switch (code) {
        // The key is thrown away and the answer is 0 whether or not the file was registered.
        case MM_RES_ADD_FILE: {
            NameKey key;
            AddFile(&key, text, nullptr);
            return 0;
        }
        case MM_RES_ADD_FOLDER:
            return LoadFolder(text);
        case MM_RES_LOAD_PACK:
            return LoadPackFile(text);
        case MM_RES_LOAD_PACK_MEMORY:
            return LoadPackMemory(reinterpret_cast<const BYTE*>(p1), static_cast<size_t>(p2));
        default:
            return MODULE_HANDLED;
    }
}

// Takes over rec.pData in either case: it ends up in the table, or is freed when an existing
// record is kept.
void ResourceModule::Insert(ResourceRecord&& rec, bool bReplace) {
    auto it = m_records.find(rec.key);
    if (it != m_records.end()) {
        if (!bReplace) {
            delete[] rec.pData;
            return;
        }
        // The old record must go first: emplace does nothing when the key is present, which would
        // lose the new record and leak its bytes.
        Remove(rec.key);
    }
    m_records.emplace(rec.key, std::move(rec));
}

// The output key is cleared first and set only at the end, so each early return leaves the zero
// key.
void ResourceModule::AddFile(NameKey* pOutKey, const char* pszPath, const char* pszAlias) {
    *pOutKey = NameKey();
    ResourceKey rk;
    std::string path = pszPath ? pszPath : "";
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    if (path.empty() || path.size() >= MAX_PATH || !MakeResourceKey(path.c_str(), pszAlias, &rk)) return;
    // Opened once to see that it can be read; each read opens it again, so
    // thousands of files hold no descriptors.
    std::FILE* fp = OpenDisk(path);
    if (!fp) return;
    std::fclose(fp);
    ResourceRecord rec;
    rec.key = rk.key;
    rec.dwExtKey = rk.dwExtKey;
    rec.dwClassKey = rk.dwClassKey;
    // dwSize stays 0 here; ReadBytes measures the file when its bytes are first wanted.
    rec.dwFlags = RES_FLAG_SINGLE;
    rec.strPath = path;
    Insert(std::move(rec), true);
    *pOutKey = rk.key;
}

void ResourceModule::AddMemory(NameKey* pOutKey, const char* pszName, const void* pData, DWORD dwSize) {
    *pOutKey = NameKey();
    ResourceKey rk;
    // A null pointer is accepted only with size 0, which registers an empty resource.
    if ((!pData && dwSize) || dwSize > kResMaxBytes || !MakeResourceKey(pszName, nullptr, &rk)) return;
    ResourceRecord rec;
    rec.key = rk.key;
    rec.dwExtKey = rk.dwExtKey;
    rec.dwClassKey = rk.dwClassKey;
    rec.dwFlags = RES_FLAG_SINGLE;
    rec.dwSize = dwSize;
    rec.pData = NewTerminated(dwSize);
    if (dwSize) std::memcpy(rec.pData, pData, dwSize);
    Insert(std::move(rec), true);
    *pOutKey = rk.key;
}

int ResourceModule::LoadFolder(const char* pszFolder) {
    std::string folder = pszFolder ? pszFolder : "";
    if (folder.empty()) return 0;  // not the root folder
    if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
    std::vector<std::string> names;
    if (!PlatListFolderFiles(folder.c_str(), &names)) return 0;
    // Sorted names: which of two same-key files replaces the other does not
    // depend on the file system's listing order.
    for (const std::string& name : names) {
        NameKey key;
        AddFile(&key, (folder + name).c_str(), nullptr);
    }
    return static_cast<int>(names.size());
}

void ResourceModule::ReportPackFailure(const CString& text, const PackFile& reader) {
    // Only these two errors come from a particular entry, so only they have an index worth
    // logging.
    if (reader.GetError() == PackError::EntryPastEnd || reader.GetError() == PackError::BadEntrySize) {
        WriteDailyLog("%s (%s, entry %u)", text.GetString(), PackErrorText(reader.GetError()),
                      reader.GetBadIndex());
    } else {
        WriteDailyLog("%s (%s)", text.GetString(), PackErrorText(reader.GetError()));
    }
    // The text is copied into a slot of the ring because the message carries just a pointer, which
    // must outlive the caller's local string. m_failures keeps its length, so the slots do not
    // move.
    CString& kept = m_failures[m_nNextFailure];
    m_nNextFailure = (m_nNextFailure + 1) % kKeptFailures;
    kept = text;
    PostMessage(MID_ERROR, MM_REPORT_ERROR, reinterpret_cast<uintptr_t>(kept.GetString()), 0);
}

const char* ResourceModule::GetLastFailure() const {
    // Adding kKeptFailures before subtracting 1 keeps the unsigned index from wrapping: with the
    // next slot at 0 this gives (0 + 8 - 1) % 8 = 7.
    return m_failures[(m_nNextFailure + kKeptFailures - 1) % kKeptFailures].GetString();
}

int ResourceModule::LoadPackFile(const char* pszPath) {
    PackFile reader(pszPath);
    CString text;
    text.Format("资源包%s加载失败!", pszPath ? pszPath : "");
    if (!reader.IsOpen()) {
        ReportPackFailure(text, reader);
        return 0;
    }
    auto handle = std::make_unique<ResourcePackHandle>();
    handle->strPath = reader.GetPath();
    handle->nLength = reader.GetPackLength();
    // The reader closed its own file once it had the directory. This second handle stays open to
    // serve later reads of the entries.
    handle->fp = OpenDisk(handle->strPath);
    if (!handle->fp) {
        ReportPackFailure(text, reader);
        return 0;
    }
    int count = 0;
    bool bUsed = false;
    if (reader.GetEntryCount() > 0) {
        reader.Rewind();
        do {
            const PackEntry e = reader.GetEntry();
            ++count;
            // In a do-while loop, continue jumps to the condition, so FindNext still moves the
            // cursor on. Of two entries with one key inside the same pack, the first wins as well.
            if (m_records.count(e.key)) continue;  // an earlier pack or file wins
            ResourceRecord rec;
            rec.key = e.key;
            rec.dwExtKey = e.dwExtKey;
            rec.dwClassKey = GetExtensionClass(e.dwExtKey);
            rec.dwFlags = RES_FLAG_PACKED;
            rec.dwOffset = e.dwOffset;
            rec.dwSize = e.dwSize;
            // A plain pointer is enough: moving the unique_ptr into m_packs below does not move
            // the object it points to.
            rec.pPack = handle.get();
            m_records.emplace(rec.key, std::move(rec));
            bUsed = true;
        } while (reader.FindNext(0));
    }
    // When every entry was skipped, no record points to the handle, so the file is closed and the
    // handle dropped.
    if (bUsed) {
        m_packs.push_back(std::move(handle));
    } else {
        std::fclose(handle->fp);
    }
    return count;
}

int ResourceModule::LoadPackMemory(const BYTE* pBlock, size_t nLength) {
    PackMemory reader(pBlock, nLength);
    if (!reader.IsOpen()) {
        CString text;
        // A block has no path, so its address stands in for one in the message.
        text.Format("资源包%" PRIxPTR "加载失败!", reinterpret_cast<uintptr_t>(pBlock));
        ReportPackFailure(text, reader);
        return 0;
    }
    int count = 0;
    if (reader.GetEntryCount() > 0) {
        reader.Rewind();
        do {
            const PackEntry e = reader.GetEntry();
            ++count;
            // Tested before the copy below, so a skipped entry allocates nothing.
            if (m_records.count(e.key)) continue;
            ResourceRecord rec;
            rec.key = e.key;
            rec.dwExtKey = e.dwExtKey;
            rec.dwClassKey = GetExtensionClass(e.dwExtKey);
            rec.dwFlags = RES_FLAG_PACKED;
            rec.dwOffset = e.dwOffset;
            rec.dwSize = e.dwSize;
            // The block is not referenced after the call: each entry is copied.
            rec.pData = NewTerminated(e.dwSize);
            if (e.dwSize) std::memcpy(rec.pData, pBlock + e.dwOffset, e.dwSize);
            m_records.emplace(rec.key, std::move(rec));
        } while (reader.FindNext(0));
    }
    return count;
}

bool ResourceModule::Contains(const NameKey& key) const {
    return m_records.count(key) != 0;
}

// Fills pData from the pack's shared handle or from a loose file opened just for this read. The
// record changes only on success, so a failed read can be tried again later.
bool ResourceModule::ReadBytes(ResourceRecord* pRec) {
    std::FILE* fp = nullptr;
    bool bOwnHandle = false;
    uint64_t limit = 0;
    DWORD size = pRec->dwSize;
    if (pRec->pPack) {
        fp = pRec->pPack->fp;
        limit = pRec->pPack->nLength;
    } else if (!pRec->strPath.empty()) {
        fp = OpenDisk(pRec->strPath);
        bOwnHandle = true;
        // A loose file is read whole, at the length it has now.
        long length = -1;
        if (fp && std::fseek(fp, 0, SEEK_END) == 0) length = std::ftell(fp);
        // A failed open leaves length at -1 and is caught here too.
        if (length < 0 || static_cast<uint64_t>(length) > kResMaxBytes) {
            if (fp) std::fclose(fp);
            WriteDailyLog("ResourceModule: %s cannot be read", pRec->strPath.c_str());
            return false;
        }
        size = static_cast<DWORD>(length);
        limit = static_cast<uint64_t>(length);
    }
    if (!fp) return false;
    // The sum is done in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32 bits
    // and pass.
    bool ok = size <= kResMaxBytes && static_cast<uint64_t>(pRec->dwOffset) + size <= limit;
    BYTE* data = nullptr;
    if (ok) {
        data = NewTerminated(size);
        ok = std::fseek(fp, static_cast<long>(pRec->dwOffset), SEEK_SET) == 0 &&
             (size == 0 || std::fread(data, 1, size, fp) == size);
    }
    // Closed before the result is looked at, so both outcomes release it. A pack's handle is left
    // open for its other entries.
    if (bOwnHandle) std::fclose(fp);
    if (!ok) {
        delete[] data;
        WriteDailyLog("ResourceModule: %u bytes at %u of %s cannot be read", size, pRec->dwOffset,
                      pRec->pPack ? pRec->pPack->strPath.c_str() : pRec->strPath.c_str());
        return false;
    }
    pRec->dwSize = size;
    pRec->pData = data;
    return true;
}

// The pointer leads into the map and holds until the record is removed or replaced; adding other
// records does not move it.
ResourceRecord* ResourceModule::GetResource(const NameKey& key) {
    auto it = m_records.find(key);
    if (it == m_records.end()) return nullptr;
    ResourceRecord& rec = it->second;
    if (rec.pData) return &rec;
    if (!rec.HasFile() || !ReadBytes(&rec)) return nullptr;
    return &rec;
}

const BYTE* ResourceModule::GetData(const NameKey& key, DWORD* pdwSize) {
    ResourceRecord* rec = GetResource(key);
    // A size of 0 alone does not mean failure: an empty resource answers a non-null pointer with
    // size 0.
    if (pdwSize) *pdwSize = rec ? rec->dwSize : 0;
    return rec ? rec->pData : nullptr;
}

const BYTE* ResourceModule::GetDataByName(const char* pszName, DWORD* pdwSize) {
    ResourceKey rk;
    if (!MakeResourceKey(pszName, nullptr, &rk)) {
        if (pdwSize) *pdwSize = 0;
        return nullptr;
    }
    return GetData(rk.key, pdwSize);
}

// Pointers given out earlier by GetData for this key are dead after this. dwSize is kept, since a
// packed record needs it to read its bytes again.
void ResourceModule::FreeData(const NameKey& key) {
    auto it = m_records.find(key);
    if (it == m_records.end()) return;
    delete[] it->second.pData;
    it->second.pData = nullptr;
}

void ResourceModule::RemoveByName(const char* pszName) {
    ResourceKey rk;
    if (MakeResourceKey(pszName, nullptr, &rk)) Remove(rk.key);
}

// Frees the bytes along with the record, so pointers from GetData and GetResource for this key end
// here. An unknown key is ignored.
void ResourceModule::Remove(const NameKey& key) {
    auto it = m_records.find(key);
    if (it == m_records.end()) return;
    // A pack's handle serves its other entries and stays open.
    delete[] it->second.pData;
    m_records.erase(it);
}
