/*
 * Turns a text score into the bytes of a MIDI file. ParseMusicScore feeds the text line by line to
 * a CScoreParser, which collects voices, phrases and sections by name and lays the sections out as
 * one list of timed notes when it meets the form line. Lines refer only to names already declared,
 * so division and voices come before phrases, phrases before sections, and tempo and sections
 * before the form. WriteMidiFile takes the finished MusicScore and writes a track of common
 * settings followed by a track for each voice.
 */
#include "tools/assetgen/MusicScore.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// The carriage return counts as a blank because lines are cut at the newline alone, so text with
// Windows line ends reads the same.
bool IsScoreBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The fields are views into the line and hold no text of their own; they are good only while the
// score's text is. Runs of blanks give no empty fields, and a blank line gives none at all.
std::vector<std::string_view> SplitScoreFields(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsScoreBlank(line[i])) ++i;
        size_t j = i;
        while (j < line.size() && !IsScoreBlank(line[j])) ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The whole field has to be a decimal number in the range: trailing characters, a plus sign or an
// empty field fail. On failure *pOut keeps its value, so defaults survive.
bool ParseScoreInt(std::string_view s, int lo, int hi, int* pOut) {
    int v = 0;
    const char* end = s.data() + s.size();
    const auto r = std::from_chars(s.data(), end, v);
    if (s.empty() || r.ec != std::errc() || r.ptr != end || v < lo || v > hi) return false;
    *pOut = v;
    return true;
}

// "C4", "F#3", "Bb5" or a key number; -1 when it is none of them.
int ParseKey(std::string_view s) {
    int key = 0;
    if (ParseScoreInt(s, 0, 127, &key)) return key;
    // Semitones above C, indexed from A. A and B have the largest values because an octave starts
    // at C.
    static const int kLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.size() < 2 || s.size() > 3 || s[0] < 'A' || s[0] > 'G') return -1;
    int semis = kLetter[s[0] - 'A'];
    size_t at = 1;
    // The index moves past the accidental only when there is one. For a bare "C#" the rest is then
    // empty and the octave parse rejects it.
    if (s[at] == '#' || s[at] == 'b') semis += s[at++] == '#' ? 1 : -1;
    int octave = 0;
    if (!ParseScoreInt(s.substr(at), 0, 9, &octave)) return -1;
    // C4 is (4 + 1) * 12 + 0 = 60 and Bb5 is 6 * 12 + 11 - 1 = 82. G9 is 127, the highest key; A9
    // would be 129 and is refused below.
    key = (octave + 1) * 12 + semis;
    return key >= 0 && key <= 127 ? key : -1;
}

// One voice's notes, timed from zero so that the phrase can be placed at several points of the
// song. nVoice is an index into the score's voices.
struct Phrase {
    int nVoice = 0;
    long nLength = 0;              // ticks
    std::vector<ScoreNote> notes;  // ticks from the phrase's start
};

// Phrases that sound together, all nLength ticks long. The pointers lead into the parser's phrase
// map, whose elements stay in place as others are added.
struct Section {
    long nLength = 0;
    std::vector<const Phrase*> phrases;
};

// Takes the lines in order through Line, stopping at the first false, and gives up its score
// through Finish. After a failure strError holds the message.
class CScoreParser {
public:
    explicit CScoreParser(const char* pszSource) : m_strSource(pszSource ? pszSource : "score") {}

    bool Line(int nLine, std::string_view text) {
        m_nLine = nLine;
        const std::vector<std::string_view> f = SplitScoreFields(text);
        // Only a # at the start of the first field makes a comment; later on a line it is ordinary
        // text. A field is never empty, so its first character can be read.
        if (f.empty() || f[0][0] == '#') return true;
        if (f[0] == "tempo"sv)
            return f.size() == 2 && ParseScoreInt(f[1], 30, 300, &m_score.nTempo) ? true
                                                                                  : Fail("tempo is 30..300");
        if (f[0] == "division"sv)
            return f.size() == 2 && ParseScoreInt(f[1], 24, 960, &m_score.nDivision)
                       ? true
                       : Fail("division is 24..960");
        if (f[0] == "voice"sv) return Voice(f);
        if (f[0] == "phrase"sv) return PhraseLine(f);
        if (f[0] == "section"sv) return SectionLine(f);
        if (f[0] == "form"sv) return Form(f);
        return Fail("unknown line " + std::string(f[0]));
    }

    // Moves the score out, so it is good for one call. Without a form *pOut is left as it was.
    bool Finish(MusicScore* pOut) {
        if (m_form.empty()) {
            strError = m_strSource + ": the score has no form";
            return false;
        }
        *pOut = std::move(m_score);
        return true;
    }

    std::string strError;

private:
    // Returns false so that a check can record its message and leave in one statement.
    bool Fail(const std::string& why) {
        strError = m_strSource + ":" + std::to_string(m_nLine) + ": " + why;
        return false;
    }

    bool Voice(const std::vector<std::string_view>& f) {
        if (f.size() < 3)
            return Fail(
                "a voice line is: voice <name> channel=N [program=N] [volume=N] [pan=N] [velocity=N]");
        ScoreVoice v;
        v.strName = f[1];
        if (FindVoice(v.strName) >= 0) return Fail("voice " + v.strName + " is declared twice");
        if (m_score.voices.size() >= 16) return Fail("more than 16 voices");
        bool bChannel = false;
        for (size_t i = 2; i < f.size(); ++i) {
            const size_t eq = f[i].find('=');
            // A field with no equals sign gets an empty key, which matches no setting, so it ends
            // in the same error as an unknown one.
            const std::string_view key = f[i].substr(0, eq == std::string_view::npos ? 0 : eq);
            const std::string_view value =
                eq == std::string_view::npos ? std::string_view() : f[i].substr(eq + 1);
            bool ok = false;
            if (key == "channel"sv) {
                ok = ParseScoreInt(value, 0, 15, &v.nChannel);
                bChannel = true;
            } else if (key == "program"sv) {
                ok = ParseScoreInt(value, 0, 127, &v.nProgram);
            } else if (key == "volume"sv) {
                ok = ParseScoreInt(value, 0, 127, &v.nVolume);
            } else if (key == "pan"sv) {
                ok = ParseScoreInt(value, 0, 127, &v.nPan);
            } else if (key == "velocity"sv) {
                // Velocity starts at 1 because MIDI reads a note-on with velocity 0 as a note-off.
                ok = ParseScoreInt(value, 1, 127, &v.nVelocity);
            }
            if (!ok) return Fail("not a voice setting in its range: " + std::string(f[i]));
        }
        if (!bChannel) return Fail("a voice needs channel=");
        m_score.voices.push_back(v);
        return true;
    }

    // The index found here is what phrases and notes store as their voice, so voices are only ever
    // appended.
    int FindVoice(const std::string& name) const {
        for (size_t i = 0; i < m_score.voices.size(); ++i) {
            if (m_score.voices[i].strName == name) return static_cast<int>(i);
        }
        return -1;
    }

    bool PhraseLine(const std::vector<std::string_view>& f) {
        if (m_score.nDivision == 0) return Fail("division comes before the phrases");
        if (f.size() < 4) return Fail("a phrase line is: phrase <name> <voice> <note>/<eighths> ...");
        const std::string name(f[1]);
        if (m_phrases.count(name)) return Fail("phrase " + name + " is declared twice");
        Phrase p;
        p.nVoice = FindVoice(std::string(f[2]));
        if (p.nVoice < 0) return Fail("voice " + std::string(f[2]) + " is not declared");
        // The division is ticks per quarter note, so half of it is an eighth: 240 for 480. An odd
        // division rounds down.
        const long eighth = m_score.nDivision / 2;
        for (size_t i = 3; i < f.size(); ++i) {
            // Bar lines are for the reader of the score; they are skipped and not checked against
            // the beat.
            if (f[i] == "|"sv) continue;
            const size_t slash = f[i].find('/');
            int eighths = 0;
            if (slash == std::string_view::npos || !ParseScoreInt(f[i].substr(slash + 1), 1, 64, &eighths))
                return Fail("a note is <pitch>/<eighths 1..64>: " + std::string(f[i]));
            // With a division of 480, "C4+E4/2" lasts 2 * 240 = 480 ticks and adds two notes at
            // the same start. A rest only moves the time on.
            const long length = eighths * eighth;
            std::string_view pitches = f[i].substr(0, slash);
            if (pitches != "r"sv) {
                while (true) {
                    // Without a plus the position is npos and the cut takes all that remains. A
                    // plus at the end leaves an empty pitch, which ParseKey refuses.
                    const size_t plus = pitches.find('+');
                    const int key = ParseKey(pitches.substr(0, plus));
                    if (key < 0) return Fail("not a pitch: " + std::string(f[i]));
                    p.notes.push_back({p.nVoice, key, p.nLength, length});
                    if (plus == std::string_view::npos) break;
                    pitches.remove_prefix(plus + 1);
                }
            }
            p.nLength += length;
            // Checked after each field, so the sums stop growing soon after they pass the limits.
            if (p.nLength > kScoreMaxTicks || p.notes.size() > kScoreMaxNotes)
                return Fail("the phrase is too long");
        }
        // Stored only once the whole line has been read, so a failed line leaves no partial
        // phrase.
        m_phrases[name] = std::move(p);
        return true;
    }

    bool SectionLine(const std::vector<std::string_view>& f) {
        if (f.size() < 3) return Fail("a section line is: section <name> <voice>=<phrase> ...");
        const std::string name(f[1]);
        if (m_sections.count(name)) return Fail("section " + name + " is declared twice");
        Section s;
        std::vector<bool> used(m_score.voices.size(), false);
        for (size_t i = 2; i < f.size(); ++i) {
            const size_t eq = f[i].find('=');
            if (eq == std::string_view::npos) return Fail("not <voice>=<phrase>: " + std::string(f[i]));
            const int voice = FindVoice(std::string(f[i].substr(0, eq)));
            const auto it = m_phrases.find(std::string(f[i].substr(eq + 1)));
            if (voice < 0 || it == m_phrases.end())
                return Fail("no such voice or phrase: " + std::string(f[i]));
            if (it->second.nVoice != voice) return Fail("phrase " + it->first + " is not for that voice");
            if (used[static_cast<size_t>(voice)]) return Fail("a voice plays twice in one section");
            used[static_cast<size_t>(voice)] = true;
            // The first phrase sets the section's length and the others must equal it; Form relies
            // on this to advance all voices by one number.
            if (!s.phrases.empty() && it->second.nLength != s.nLength)
                return Fail("the phrases of a section differ in length");
            s.nLength = it->second.nLength;
            s.phrases.push_back(&it->second);
        }
        m_sections[name] = std::move(s);
        return true;
    }

    bool Form(const std::vector<std::string_view>& f) {
        if (!m_form.empty()) return Fail("a second form");
        if (m_score.nTempo == 0) return Fail("tempo comes before the form");
        if (f.size() < 2) return Fail("a form line is: form <section> ...");
        long tick = 0;
        for (size_t i = 1; i < f.size(); ++i) {
            const auto it = m_sections.find(std::string(f[i]));
            if (it == m_sections.end()) return Fail("section " + std::string(f[i]) + " is not declared");
            for (const Phrase* p : it->second.phrases) {
                // Copied by value, because the phrase's own times must stay relative for its next
                // use. With sections of 3840 ticks, a note at 480 in the second one lands at 4320.
                for (ScoreNote n : p->notes) {
                    n.nTick += tick;
                    m_score.notes.push_back(n);
                }
            }
            tick += it->second.nLength;
            if (tick > kScoreMaxTicks || m_score.notes.size() > kScoreMaxNotes)
                return Fail("the song is too long");
            m_form.push_back(it->first);
        }
        // Sections are laid out voice by voice, so their notes are not yet in time order. The
        // stable sort keeps notes of one tick in the order they were added.
        std::stable_sort(m_score.notes.begin(), m_score.notes.end(),
                         [](const ScoreNote& a, const ScoreNote& b) { return a.nTick < b.nTick; });
        m_score.nTotalTicks = tick;
        return true;
    }

    std::string m_strSource;
    int m_nLine = 0;
    MusicScore m_score;
    // Must not lose or replace entries once a section is read, since sections point into it.
    std::map<std::string, Phrase> m_phrases;
    std::map<std::string, Section> m_sections;
    std::vector<std::string> m_form;
};

// Highest byte first, as MIDI files require: 480 in two bytes is 01 E0.
void Be(std::string& out, unsigned long v, int nBytes) {
    for (int i = nBytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// MIDI's variable length number: seven bits to a byte, the high bit set on all but the last. The
// groups are gathered lowest first and written in reverse, so 200 becomes 81 48. The buffer holds
// 35 bits.
void VarLen(std::string& out, unsigned long v) {
    char buf[5];
    int n = 0;
    buf[n++] = static_cast<char>(v & 0x7F);
    while ((v >>= 7) != 0) buf[n++] = static_cast<char>(0x80 | (v & 0x7F));
    while (n > 0) out += buf[--n];
}

struct TrackEvent {
    long nTick;
    // Note-offs precede note-ons so that a key struck again at the tick where it ends is not
    // silenced at once.
    int nOrder;  // at one tick: settings first, then note-offs, then note-ons, the end last
    std::string bytes;
};

// Takes the events by value because it sorts them. MIDI stores the ticks since the previous event,
// so events at 0, 480 and 480 are written as 0, 480 and 0; without the sort a difference could be
// negative.
std::string Chunk(std::vector<TrackEvent> events) {
    std::stable_sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
        return a.nTick != b.nTick ? a.nTick < b.nTick : a.nOrder < b.nOrder;
    });
    std::string body;
    long last = 0;
    for (const TrackEvent& e : events) {
        VarLen(body, static_cast<unsigned long>(e.nTick - last));
        body += e.bytes;
        last = e.nTick;
    }
    std::string out = "MTrk";
    Be(out, body.size(), 4);
    return out + body;
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

std::string Meta(int type, const std::string& data) {
    std::string s = Bytes({0xFF, type});
    VarLen(s, data.size());
    return s + data;
}

}  // namespace

// Ticks to quarter notes to seconds: 3840 ticks at 480 per quarter and 120 quarters a minute are 8
// * 0.5 = 4 seconds. Zero when tempo or division is not set.
double MusicScore::Seconds() const {
    return nTempo > 0 && nDivision > 0 ? static_cast<double>(nTotalTicks) / nDivision * 60.0 / nTempo : 0.0;
}

bool ParseMusicScore(const char* pData, size_t nLength, const char* pszSource, MusicScore* pOut,
                     std::string* pError) {
    CScoreParser parser(pszSource);
    // Null data is read as an empty text, which then fails in Finish for want of a form.
    const std::string_view all(pData ? pData : "", pData ? nLength : 0);
    int nLine = 0;
    for (size_t at = 0; at < all.size();) {
        const size_t nl = all.find('\n', at);
        const std::string_view line =
            all.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        if (line.find('\0') != std::string_view::npos || !parser.Line(++nLine, line)) {
            *pError = parser.strError.empty() ? std::string(pszSource ? pszSource : "score") + ":" +
                                                    std::to_string(nLine) + ": a NUL byte"
                                              : parser.strError;
            return false;
        }
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    if (!parser.Finish(pOut)) {
        *pError = parser.strError;
        return false;
    }
    return true;
}

std::string WriteMidiFile(const MusicScore& score) {
    std::string out = "MThd";
    Be(out, 6, 4);
    Be(out, 1, 2);
    // One more than the voices, for the settings track; it has to equal the number of chunks
    // written below.
    Be(out, score.voices.size() + 1, 2);
    Be(out, static_cast<unsigned long>(score.nDivision), 2);

    // Microseconds per quarter note: 500000 at 120. The parser's lowest tempo, 30, gives 2000000,
    // which fits the three bytes written. The tempo must not be zero.
    const unsigned long tempo = 60000000ul / static_cast<unsigned long>(score.nTempo);
    std::vector<TrackEvent> first;
    first.push_back({0, 0, Meta(0x58, Bytes({4, 2, 24, 8}))});  // 4/4
    first.push_back(
        {0, 1,
         Meta(0x51, Bytes({static_cast<int>(tempo >> 16 & 0xFF), static_cast<int>(tempo >> 8 & 0xFF),
                           static_cast<int>(tempo & 0xFF)}))});
    first.push_back({score.nTotalTicks, 9, Meta(0x2F, "")});
    out += Chunk(first);

    for (size_t v = 0; v < score.voices.size(); ++v) {
        const ScoreVoice& voice = score.voices[v];
        // Combined with the status bytes below, so it has to stay within 0 to 15, as the parser
        // ensures.
        const int ch = voice.nChannel;
        std::vector<TrackEvent> events;
        events.push_back({0, 0, Meta(0x03, voice.strName)});
        // A negative program means none was chosen, and no program change is sent.
        if (voice.nProgram >= 0) events.push_back({0, 0, Bytes({0xC0 | ch, voice.nProgram})});
        events.push_back({0, 0, Bytes({0xB0 | ch, 7, voice.nVolume})});
        events.push_back({0, 0, Bytes({0xB0 | ch, 10, voice.nPan})});
        for (const ScoreNote& n : score.notes) {
            if (n.nVoice != static_cast<int>(v)) continue;
            events.push_back({n.nTick, 2, Bytes({0x90 | ch, n.nKey, voice.nVelocity})});
            // Notes end within their phrase, so no note-off falls after the end event at
            // nTotalTicks.
            events.push_back({n.nTick + n.nLength, 1, Bytes({0x80 | ch, n.nKey, 0})});
        }
        events.push_back({score.nTotalTicks, 9, Meta(0x2F, "")});
        out += Chunk(events);
    }
    return out;
}
