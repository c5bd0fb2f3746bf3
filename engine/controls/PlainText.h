// Text that may come from another player is drawn as it stands: the text
// canvases' tag script has no escape, so each '<' becomes the full-width
// '＜' and no tag can start.
#pragma once

#include <string>

std::string MJ_PlainCanvasText(const char* pszText);
