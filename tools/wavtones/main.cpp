// wavtones <folder>: writes the stand-in sound resources as <id>.wav into the folder.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/wavtones/WavTone.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: wavtones <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    // The error code is not tested here: if the folder can't be made, opening the first file in it
    // fails and is reported below.
    std::filesystem::create_directories(folder, ec);
    for (const ToneSpec& t : SoundResourceTones()) {
        const std::vector<uint8_t> bytes = MakeToneWav(t.dFrequency, t.nMilliseconds, TONE_SAMPLE_RATE);
        const std::filesystem::path path = folder / (std::to_string(t.uId) + ".wav");
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing before the test flushes buffered bytes, so a write that fails only at the flush
        // is still seen. A failed open also leaves the stream in a failed state, so one test
        // covers all three steps.
        out.close();
        if (!out) {
            fprintf(stderr, "wavtones: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
