// The background music as a small score file (music.txt) and its Standard MIDI
// File. The score names the voices (a MIDI channel, a General MIDI program,
// volume and pan), phrases of notes for one voice, sections that play one
// phrase per voice together, and the form: the sections in order.
//
//   # comment                      (blank lines too)
//   tempo <quarter notes a minute>
//   division <ticks a quarter note>
//   voice <name> channel=N [program=N] [volume=N] [pan=N] [velocity=N]
//   phrase <name> <voice> <note>/<eighths> ...     ("|" between bars is ignored)
//   section <name> <voice>=<phrase> ...            (every phrase of equal length)
//   form <section> ...
//
// A note is a pitch (C4 is key 60; a '#' or 'b' after the letter), a key
// number 0..127, several joined by '+' (a chord), or 'r' for a rest.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ScoreVoice {
    std::string strName;
    int nChannel = 0;
    int nProgram = -1;  // -1: no program change (the drum channel)
    int nVolume = 100;
    int nPan = 64;
    int nVelocity = 90;
};

struct ScoreNote {
    int nVoice;  // index into voices
    int nKey;
    long nTick;    // start
    long nLength;  // ticks
};

struct MusicScore {
    int nTempo = 0;  // quarter notes a minute
    int nDivision = 0;
    std::vector<ScoreVoice> voices;
    std::vector<ScoreNote> notes;  // in order of start
    long nTotalTicks = 0;          // the song's end: the last section's end

    double Seconds() const;
};

// Largest song the reader accepts.
constexpr long kScoreMaxTicks = 10L * 60 * 4 * 960;
constexpr size_t kScoreMaxNotes = 50000;

// Reads a score of nLength bytes. False with "<source>:<line>: <why>" on the
// first bad line (an unknown word, a value out of range, a phrase of an
// undeclared voice, a section whose phrases differ in length, a form naming
// an undeclared section, no form, a song longer than the limits); pOut is then
// left as it was.
bool ParseMusicScore(const char* pData, size_t nLength, const char* pszSource, MusicScore* pOut,
                     std::string* pError);

// The Standard MIDI File of the score: format 1, a first track with the tempo
// (a Set Tempo at tick 0), then one track per voice (its program, volume and
// pan at tick 0, then its notes); every track ends at the song's end.
std::string WriteMidiFile(const MusicScore& score);
