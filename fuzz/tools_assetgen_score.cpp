// The music score reader on arbitrary bytes: a score is either refused with a
// line number, or its notes lie inside the song and their keys and voices are
// in range, and the MIDI file written from it is one the player can read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/assetgen/MusicScore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MusicScore score;
    std::string error;
    if (!ParseMusicScore(reinterpret_cast<const char*>(data), size, "fuzz", &score, &error)) {
        if (error.compare(0, 5, "fuzz:") != 0 || !score.notes.empty()) std::abort();
        return 0;
    }
    if (score.nTotalTicks < 0 || score.nTotalTicks > kScoreMaxTicks || score.notes.size() > kScoreMaxNotes)
        std::abort();
    for (const ScoreNote& n : score.notes) {
        if (n.nVoice < 0 || static_cast<size_t>(n.nVoice) >= score.voices.size() || n.nKey < 0 ||
            n.nKey > 127 || n.nTick < 0 || n.nLength <= 0 || n.nTick + n.nLength > score.nTotalTicks)
            std::abort();
    }
    const std::string file = WriteMidiFile(score);
    if (file.compare(0, 4, "MThd") != 0) std::abort();
    return 0;
}
