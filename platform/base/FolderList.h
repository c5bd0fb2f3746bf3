// Listing of one folder's files, for loaders that take every file of a folder.
#pragma once

#include <string>
#include <vector>

// The names (GBK, without folder) of the regular files directly inside the
// folder, sorted by their bytes, so that a loader's order never depends on the
// file system's listing order. Sub-folders, "." and ".." are left out. False
// (and an empty list) when the folder cannot be read.
bool PlatListFolderFiles(const char* winFolder, std::vector<std::string>* pNames);
