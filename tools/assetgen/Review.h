// Review pictures of the generated packs, read back through the engine's own
// ResourceModule and PaintModule: one contact sheet per pack (every picture
// with its name and frame numbers) and a test scene composed with the blitter.
#pragma once

#include <string>
#include <vector>

// Writes <out>/sheet_<pack file>.png for every declared pack with pictures,
// and <out>/scene.png.
bool WriteReview(const std::vector<std::string>& dataFiles, const std::string& strProgramDir,
                 const std::string& strOutDir, std::string* pError);
