/*
 * Lays out a pack in memory as header, directory, file data and name index, and reads the same
 * layout back for listing. A folder build first reduces the files to one per key, then loads their
 * bytes, has the image built and writes it to disk. One order runs through it all: the directory
 * entry, the data and the name of an item share the same position, and the lister pairs names with
 * entries by that position alone.
 */
#include "tools/vtrpack/PackBuilder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/ResourcePack.h"
#include "platform/base/FolderList.h"
#include "platform/base/Paths.h"

namespace {

// Copied into the header together with its terminating 0, so 10 bytes in all.
constexpr char kSignature[] = "vtrpack 1";
// An entry keeps only a hash of its extension, so the lister can name a class only by hashing
// candidates from this table. The spelling must match what the keys are made from: lower case,
// with the dot.
constexpr const char* kKnownExts[] = {
    ".pps", ".bmp",  ".png",  ".gif", ".jpg",  ".jpeg", ".ico",  ".tga", ".tif",   ".mng",
    ".pcx", ".wbmp", ".wmf",  ".mp3", ".wav",  ".mid",  ".midi", ".ogg", ".sound", ".txt",
    ".doc", ".ini",  ".vti",  ".avi", ".rm",   ".rmvb", ".mpeg", ".vts", ".lua",   ".swf",
    ".flv", ".htm",  ".html", ".asp", ".aspx", ".jsp",  ".php",  ".cgi",
};

// An empty file succeeds and gives an empty string, so it is packed as an entry of size 0.
bool ReadFile(const std::string& winPath, std::string* pOut) {
    std::ifstream in(MapPathToDisk(winPath.c_str()), std::ios::binary);
    if (!in) return false;
    pOut->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Padded to eight digits, so that the three hashes joined in a listed "#" name always split at the
// same places.
std::string Hex(DWORD v) {
    char buf[16];
    std::snprintf(buf, sizeof(buf), "%08x", v);
    return buf;
}

// Hashes each known extension until one matches: the key of ".png" gives ".imge".
std::string ClassTagOf(DWORD extKey) {
    for (const char* ext : kKnownExts) {
        if (NameHash(ext) == extKey) {
            std::string tag;
            AppendClassTag(&tag, ext);
            return tag;
        }
    }
    return "?" + Hex(extKey);
}

}  // namespace

// Works out every offset before writing a byte. With items of 5 and 6 bytes the directory has 3
// entries, the data starts at dirEnd and dirEnd + 5, and the name index at dirEnd + 11. All
// failures return before the image is filled, so pOut is then empty.
bool BuildVtrPackImage(const std::vector<VtrPackItem>& items, std::string* pOut, std::string* pError) {
    pOut->clear();
    std::map<NameKey, size_t> seen;
    std::vector<PackEntry> entries(items.size());
    // One directory entry more than there are items, for the name index. The sum is 64 bits wide
    // so that it can pass the 32-bit limit and be caught below instead of wrapping.
    const uint64_t dirEnd = kPackHeaderSize + (items.size() + 1) * static_cast<uint64_t>(kPackEntrySize);
    uint64_t dataBytes = 0;
    std::string index;
    for (size_t i = 0; i < items.size(); ++i) {
        ResourceKey rk;
        if (!MakeResourceKey(items[i].strName.c_str(), nullptr, &rk)) {
            *pError = "name too long: " + items[i].strName;
            return false;
        }
        // On a clash emplace leaves the stored position alone, so it->second is the earlier item
        // and the message names the two in item order.
        if (const auto [it, bNew] = seen.emplace(rk.key, i); !bNew) {
            *pError =
                items[it->second].strName + " and " + items[i].strName + " give the key " + rk.strKeyText;
            return false;
        }
        // Must come before the casts below: offsets and sizes are stored in 32 bits and would be
        // cut off silently.
        if (dirEnd + dataBytes + items[i].bytes.size() >= 0xFFFFFFFFull) {
            *pError = "pack would pass 4 GiB at " + items[i].strName;
            return false;
        }
        entries[i].key = rk.key;
        entries[i].dwExtKey = rk.dwExtKey;
        entries[i].dwOffset = static_cast<DWORD>(dirEnd + dataBytes);
        entries[i].dwSize = static_cast<DWORD>(items[i].bytes.size());
        dataBytes += items[i].bytes.size();
        // The last name gets its 0 byte too, as the lister takes only names that end in one:
        // "a.pps" and "b.txt" make 12 bytes.
        index += items[i].strName;
        index += '\0';
    }
    if (dirEnd + dataBytes + index.size() >= 0xFFFFFFFFull) {
        *pError = "pack would pass 4 GiB";
        return false;
    }
    // Only its place and size are set, since the lister finds this entry by its position after the
    // registered ones, not by a key.
    PackEntry nameIndex;
    nameIndex.dwOffset = static_cast<DWORD>(dirEnd + dataBytes);
    nameIndex.dwSize = static_cast<DWORD>(index.size());

    PackHeader header;
    std::memcpy(header.raw, kSignature, sizeof(kSignature));
    header.dwEntryCount = static_cast<DWORD>(items.size());
    header.dwDirCount = static_cast<DWORD>(items.size() + 1);
    std::string& out = *pOut;
    out.assign(static_cast<size_t>(dirEnd), '\0');
    BYTE* p = reinterpret_cast<BYTE*>(out.data());
    WritePackHeader(header, p);
    for (size_t i = 0; i < entries.size(); ++i)
        WritePackEntry(entries[i], p + kPackHeaderSize + i * kPackEntrySize);
    WritePackEntry(nameIndex, p + kPackHeaderSize + entries.size() * kPackEntrySize);
    // This may move the buffer, so p must not be used from here on; the header and directory are
    // written first for that reason.
    out.reserve(static_cast<size_t>(dirEnd + dataBytes) + index.size());
    // The same order in which the offsets were summed, with nothing between the items.
    for (const VtrPackItem& item : items) out += item.bytes;
    out += index;
    return true;
}

VtrBuildResult BuildVtrPack(const char* pszFolder, const char* pszOutPath) {
    VtrBuildResult result;
    std::string folder = pszFolder ? pszFolder : "";
    // File names are appended straight to the folder, so it has to end in a separator.
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
    std::vector<std::string> names;
    if (!PlatListFolderFiles(folder.c_str(), &names)) {
        result.strError = "cannot read the folder " + folder;
        return result;
    }
    // Later names replace earlier ones of the same key; the order of first
    // appearance of each key is kept.
    std::map<NameKey, size_t> slotOfKey;
    struct Slot {
        std::string name;
        ResourceKey key;
    };
    std::vector<Slot> slots;
    for (const std::string& name : names) {
        ResourceKey rk;
        if (!MakeResourceKey(name.c_str(), nullptr, &rk)) {
            result.strError = "name too long: " + name;
            return result;
        }
        // The later name takes over the slot of the earlier one: a.bmp, a.mid, a.png end as a.png,
        // a.mid. The note has to be made before the slot is overwritten, while s.name is still the
        // replaced name.
        auto it = slotOfKey.find(rk.key);
        if (it == slotOfKey.end()) {
            slotOfKey.emplace(rk.key, slots.size());
            slots.push_back({name, rk});
        } else {
            Slot& s = slots[it->second];
            result.notes.push_back(s.name + " and " + name + " give the key " + rk.strKeyText + "; keeping " +
                                   name);
            s = {name, rk};
        }
    }
    // Only the names that were kept are read; a replaced file is not opened.
    std::vector<VtrPackItem> items(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        items[i].strName = slots[i].name;
        if (!ReadFile(folder + slots[i].name, &items[i].bytes)) {
            result.strError = "cannot read " + slots[i].name;
            return result;
        }
        result.packed.push_back(slots[i].name);
    }
    std::string image;
    // Long names and shared keys were settled above, so what can still fail here is the size
    // limit.
    if (!BuildVtrPackImage(items, &image, &result.strError)) {
        result.packed.clear();
        return result;
    }

    const std::string out = pszOutPath ? pszOutPath : "";
    const std::string disk = MapPathToDisk(out.c_str());
    const std::string tmp = disk + ".part";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << image;
        // Closed before the check, because an error such as a full disk may show only when the
        // buffered bytes are flushed.
        f.close();
        if (!f) {
            std::remove(tmp.c_str());
            result.strError = "cannot write " + out;
            return result;
        }
    }
    if (std::rename(tmp.c_str(), disk.c_str()) != 0) {
        std::remove(tmp.c_str());
        result.strError = "cannot write " + out;
        return result;
    }
    result.bOk = true;
    return result;
}

// Entries come out in directory order. A name index that cannot be used is no failure; the names
// are then made from the keys.
bool ListVtrPack(const char* pszPath, std::vector<VtrListEntry>* pOut, std::string* pError) {
    pOut->clear();
    std::string bytes;
    if (!ReadFile(pszPath ? pszPath : "", &bytes)) {
        *pError = "cannot read the pack";
        return false;
    }
    const BYTE* p = reinterpret_cast<const BYTE*>(bytes.data());
    PackMemory reader(p, bytes.size());
    if (!reader.IsOpen()) {
        *pError = PackErrorText(reader.GetError());
        return false;
    }
    const PackHeader& h = reader.GetHeader();
    // The name index: the first stored entry past the registered ones, when
    // it lies inside the pack and names every entry.
    std::vector<std::string> names;
    if (h.dwDirCount > h.dwEntryCount) {
        PackEntry e;
        ReadPackEntry(p + kPackHeaderSize + static_cast<size_t>(h.dwEntryCount) * kPackEntrySize, &e);
        if (static_cast<uint64_t>(e.dwOffset) + e.dwSize <= bytes.size()) {
            const std::string index = bytes.substr(e.dwOffset, e.dwSize);
            // Takes each run of bytes up to a 0; bytes after the last 0 are ignored.
            for (size_t at = 0, end; (end = index.find('\0', at)) != std::string::npos; at = end + 1)
                names.push_back(index.substr(at, end - at));
        }
        // All names or none: with 2 names for 3 entries, names[i] below would run past the end and
        // the pairing would be in doubt.
        if (names.size() != h.dwEntryCount) names.clear();
    }
    // The loop below takes an entry before it asks for the next, so an empty pack has to leave
    // here.
    if (h.dwEntryCount == 0) return true;
    reader.Rewind();
    DWORD i = 0;
    do {
        const PackEntry e = reader.GetEntry();
        VtrListEntry out;
        out.strName = names.empty() ? "#" + Hex(e.key.rs) + Hex(e.key.js) + Hex(e.key.h31) : names[i];
        out.dwSize = e.dwSize;
        out.strClassTag = ClassTagOf(e.dwExtKey);
        pOut->push_back(out);
        ++i;
    } while (reader.FindNext(0));
    return true;
}
