// The score reader and the MIDI file written from it.
#include "tools/assetgen/MusicScore.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kHead =
    "tempo 120\n"
    "division 96\n"
    "voice lead channel=0 program=73 volume=100 pan=64 velocity=90\n"
    "voice drum channel=9 volume=60\n";

bool Parse(const std::string& text, MusicScore* pOut, std::string* pError) {
    return ParseMusicScore(text.data(), text.size(), "music.txt", pOut, pError);
}

// One section by hand: C4 sounds from 0 for 96 ticks, the chord starts at 96, the rest at 192, F#4
// at 288 and Bb3 at 336, which ends at 384. The two drum notes of 192 ticks fill the same 384. The
// bar signs take no time.
TEST(MusicScore, PhrasesPlayInSectionsOneAfterAnotherByTheForm) {
    MusicScore score;
    std::string error;
    ASSERT_TRUE(Parse(kHead + "# a comment\r\n"
                              "phrase up lead C4/2 E4+G4/2 | r/2 F#4/1 Bb3/1\n"
                              "phrase beat drum 76/4 | 77/4\n"
                              "section S lead=up drum=beat\n"
                              "form S S\n",
                      &score, &error))
        << error;
    EXPECT_EQ(score.nTempo, 120);
    EXPECT_EQ(score.nTotalTicks, 2 * 4 * 96);  // two sections of 8 eighths
    // 768 ticks are 8 quarters, and at 120 quarters a minute each lasts half a second.
    EXPECT_DOUBLE_EQ(score.Seconds(), 4.0);
    // Five lead notes, the chord counting as two, and two drum notes make 7 a section, played
    // twice.
    ASSERT_EQ(score.notes.size(), 14u);
    // The second section repeats the first 384 ticks later; a chord starts its
    // notes together; a rest only moves time on.
    const ScoreNote expect[] = {{0, 60, 0, 96},   {1, 76, 0, 192},   {0, 64, 96, 96}, {0, 67, 96, 96},
                                {0, 66, 288, 48}, {1, 77, 192, 192}, {0, 58, 336, 48}};
    for (const ScoreNote& n : expect) {
        for (long shift : {0L, 384L}) {
            // Searched by value, because the test fixes no order among notes that start at one
            // tick, such as the C4 and the drum at 0. The 14 notes looked for all differ, so with
            // the count above nothing extra can hide.
            const bool found = std::any_of(score.notes.begin(), score.notes.end(), [&](const ScoreNote& s) {
                return s.nVoice == n.nVoice && s.nKey == n.nKey && s.nTick == n.nTick + shift &&
                       s.nLength == n.nLength;
            });
            EXPECT_TRUE(found) << "key " << n.nKey << " at " << n.nTick + shift;
        }
    }
    // Ticks may repeat but never fall.
    for (size_t i = 1; i < score.notes.size(); ++i) EXPECT_LE(score.notes[i - 1].nTick, score.notes[i].nTick);
}

TEST(MusicScore, ABadLineStopsTheReadWithItsLineNumber) {
    const std::string ok = "phrase p lead C4/8\nphrase d drum 76/8\n";
    struct Case {
        const char* what;
        std::string text;
        const char* error;
    } cases[] = {
        {"unknown word", kHead + "tune x\n", "music.txt:5: unknown line tune"},
        {"tempo out of range", "tempo 10\n", "music.txt:1: tempo is 30..300"},
        {"voice without channel", "voice v program=3\n", "music.txt:1: a voice needs channel="},
        {"channel out of range", "voice v channel=16\n",
         "music.txt:1: not a voice setting in its range: channel=16"},
        {"phrase before division", "tempo 90\nvoice v channel=0\nphrase p v C4/1\n",
         "music.txt:3: division comes before the phrases"},
        {"phrase of no voice", kHead + "phrase p flute C4/1\n", "music.txt:5: voice flute is not declared"},
        {"not a pitch", kHead + "phrase p lead H4/1\n", "music.txt:5: not a pitch: H4/1"},
        {"a key past 127", kHead + "phrase p lead 128/1\n", "music.txt:5: not a pitch: 128/1"},
        {"no length", kHead + "phrase p lead C4\n", "music.txt:5: a note is <pitch>/<eighths 1..64>: C4"},
        {"a length of 0", kHead + "phrase p lead C4/0\n",
         "music.txt:5: a note is <pitch>/<eighths 1..64>: C4/0"},
        {"phrases of unequal length",
         kHead + "phrase p lead C4/8\nphrase d drum 76/4\nsection S lead=p drum=d\n",
         "music.txt:7: the phrases of a section differ in length"},
        {"a phrase of another voice", kHead + ok + "section S drum=p\n",
         "music.txt:7: phrase p is not for that voice"},
        {"a voice twice in a section", kHead + ok + "phrase q lead D4/8\nsection S lead=p lead=q\n",
         "music.txt:8: a voice plays twice in one section"},
        {"form of an unknown section", kHead + ok + "section S lead=p\nform S T\n",
         "music.txt:8: section T is not declared"},
        {"no form", kHead + ok, "music.txt: the score has no form"},
        {"a song too long",
         kHead + "phrase p lead C4/64\nsection S lead=p\nform" +
             [] {
                 std::string s;
                 // One play of the section is 64 eighths, or 32 quarters, which last 16 s at tempo
                 // 120; 1200 plays would be 19200 s. The whole form is a single line, the seventh.
                 for (int i = 0; i < 1200; ++i) s += " S";
                 return s;
             }() +
             "\n",
         "music.txt:7: the song is too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicScore score;
        score.nTempo = 7;  // a failed read leaves it as it was
        std::string error;
        EXPECT_FALSE(Parse(c.text, &score, &error));
        EXPECT_EQ(error, c.error);
        // 7 is outside the 30..300 a tempo line may give, so no accepted line could have put it
        // there.
        EXPECT_EQ(score.nTempo, 7);
    }
}

// Golden bytes of a small song: format 1, the tempo track, one track per
// voice with its settings at tick 0, notes off before notes on at one tick.
TEST(MusicScore, TheMidiFileHasATempoTrackAndOneTrackPerVoice) {
    MusicScore score;
    std::string error;
    ASSERT_TRUE(
        Parse("tempo 120\ndivision 96\nvoice a channel=1 program=5 volume=100 pan=64 velocity=90\n"
              "phrase p a C4/1 C4/1\nsection S a=p\nform S\n",
              &score, &error))
        << error;
    const std::string file = WriteMidiFile(score);
    // The lengths are given because the literals hold zero bytes, where a plain conversion to
    // std::string would stop. The 6 bytes of the header are format 1, 2 tracks and division 0x60,
    // which is 96.
    const std::string head = std::string("MThd\0\0\0\6\0\1\0\2\0\x60", 14);
    // 0x13 is 19, the size of the three events that follow: 8 + 7 + 4. A change to any of them
    // must change it too.
    const std::string tempoTrack = std::string("MTrk\0\0\0\x13", 8) +
                                   std::string("\0\xFF\x58\x04\x04\x02\x18\x08", 8) +  // 4/4
                                   std::string("\0\xFF\x51\x03\x07\xA1\x20", 7) +      // 500000 us a quarter
                                   std::string("\x60\xFF\x2F\0", 4);                   // end at 96
    // 0x24 is 36: 5 bytes of name, 3 of program and seven events of 4. The name is split into two
    // literals because "\x01a" would be read as one hex escape. Each C4/1 is key 0x3C, turned off
    // after 0x30 = 48 ticks. The second note starts 0 ticks after the first ends, on the same key,
    // so the off has to come first or it would silence the new note.
    const std::string voiceTrack = std::string("MTrk\0\0\0\x24", 8) +
                                   std::string(
                                       "\0\xFF\x03\x01"
                                       "a",
                                       5) +
                                   std::string("\0\xC1\x05", 3) + std::string("\0\xB1\x07\x64", 4) +
                                   std::string("\0\xB1\x0A\x40", 4) + std::string("\0\x91\x3C\x5A", 4) +
                                   std::string("\x30\x81\x3C\0", 4) + std::string("\0\x91\x3C\x5A", 4) +
                                   std::string("\x30\x81\x3C\0", 4) + std::string("\0\xFF\x2F\0", 4);
    EXPECT_EQ(file, head + tempoTrack + voiceTrack);
}

}  // namespace
