// The table's pictures for fixture packs, at the sizes and frame counts the
// generated skins give them.
#pragma once

#include <string>
#include <vector>

#include "testsupport/PackFixtures.h"

namespace mjtest {

// The pictures of the table view, of this game's additions, of the tiles and
// of the result window, at their usual sizes and frame counts.
std::vector<FixtureImage> TableViewImages();
std::vector<FixtureImage> VariantViewImages();
// The seat boards' pictures: the plate (3 frames), the marks, the dice, the
// flag, the counter's digits, the rank badges (20 frames).
std::vector<FixtureImage> PlayerBoardImages();
std::vector<FixtureImage> TileImages();
std::vector<FixtureImage> ResultWindowImages();
// The chat bubble (5 frames, one per position) and four animated emoticons.
std::vector<FixtureImage> ChatImages();
// The entry of that name in the list (the first), or null.
const FixtureImage* FindFixture(const std::vector<FixtureImage>& images, const std::string& strName);

}  // namespace mjtest
