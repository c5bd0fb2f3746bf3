// Builds Standard MIDI Files for tests, seeds and benchmarks: tracks of events
// given by their delta and their bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/base/WinTypes.h"

class MidiFileBuilder {
public:
    explicit MidiFileBuilder(DWORD division = 96, DWORD format = 1)
        : m_division(division), m_format(format) {}

    static std::vector<BYTE> VarLen(DWORD v) {
        std::vector<BYTE> out{static_cast<BYTE>(v & 0x7F)};
        while (v >>= 7) out.insert(out.begin(), static_cast<BYTE>(0x80 | (v & 0x7F)));
        return out;
    }

    MidiFileBuilder& Track() {
        m_tracks.emplace_back();
        return *this;
    }
    // A delta and the event's bytes as they stand.
    MidiFileBuilder& Raw(DWORD delta, std::initializer_list<int> bytes) {
        if (m_tracks.empty()) Track();
        for (BYTE b : VarLen(delta)) m_tracks.back().push_back(b);
        for (int b : bytes) m_tracks.back().push_back(static_cast<BYTE>(b));
        return *this;
    }
    // Bytes with no delta in front.
    MidiFileBuilder& Append(std::initializer_list<int> bytes) {
        if (m_tracks.empty()) Track();
        for (int b : bytes) m_tracks.back().push_back(static_cast<BYTE>(b));
        return *this;
    }
    MidiFileBuilder& Tempo(DWORD delta, DWORD tempo) {
        return Raw(delta, {0xFF, 0x51, 0x03, static_cast<int>(tempo >> 16 & 0xFF),
                           static_cast<int>(tempo >> 8 & 0xFF), static_cast<int>(tempo & 0xFF)});
    }
    MidiFileBuilder& Text(DWORD delta, int type = 0x06) { return Raw(delta, {0xFF, type, 0x02, 'h', 'i'}); }
    MidiFileBuilder& End(DWORD delta = 0) { return Raw(delta, {0xFF, 0x2F, 0x00}); }

    // A track's chunk length may be overstated (lengthExtra) to build a file
    // that lies about its size.
    std::vector<BYTE> Bytes(int trackCountExtra = 0, DWORD lengthExtra = 0) const {
        std::vector<BYTE> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
        auto be16 = [&](DWORD v) {
            out.push_back(static_cast<BYTE>(v >> 8));
            out.push_back(static_cast<BYTE>(v));
        };
        be16(m_format);
        be16(static_cast<DWORD>(static_cast<int>(m_tracks.size()) + trackCountExtra));
        be16(m_division);
        for (const auto& t : m_tracks) {
            for (char c : {'M', 'T', 'r', 'k'}) out.push_back(static_cast<BYTE>(c));
            DWORD len = static_cast<DWORD>(t.size()) + lengthExtra;
            for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<BYTE>(len >> s));
            out.insert(out.end(), t.begin(), t.end());
        }
        return out;
    }

private:
    DWORD m_division, m_format;
    std::vector<std::vector<BYTE>> m_tracks;
};
