/*
 * Lists a folder's regular files in byte order: the path is mapped to the disk, and each name is
 * converted to GBK before sorting.
 */
#include "platform/base/FolderList.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/base/Gbk.h"
#include "platform/base/Paths.h"

bool PlatListFolderFiles(const char* winFolder, std::vector<std::string>* pNames) {
    pNames->clear();
    const std::string disk = MapPathToDisk(winFolder ? winFolder : "");
    if (disk.empty()) return false;
    DIR* d = ::opendir(disk.c_str());
    if (!d) return false;
    const int dirFd = ::dirfd(d);
    while (const dirent* e = ::readdir(d)) {
        struct stat st;
        // Flag 0 follows symbolic links, so a link to a regular file is listed.
        if (::fstatat(dirFd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        pNames->push_back(Utf8ToGbk(e->d_name));
    }
    ::closedir(d);
    std::sort(pNames->begin(), pNames->end());
    return true;
}
