// Local folders open in the desktop's file manager. Only a path that names an
// existing folder is opened; it goes, mapped to the disk, to the opener as one
// element of an argument vector, never through a shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

// What starts the opener: receives {"xdg-open", path on disk}. Tests put a recorder here.
using PlatFolderOpener = std::function<bool(const std::vector<std::string>& argv)>;

// Replaces the opener; an empty one restores the real one (a detached spawn of
// xdg-open). Answers the previous.
PlatFolderOpener PlatSetFolderOpener(PlatFolderOpener opener);

// Opens the folder, given Windows-shaped in GBK (MapPathToDisk). False, with
// the reason, when it names no existing folder or the opener could not start.
bool PlatOpenFolder(const char* pszWinPath, std::string* pWhy);
