/*
 * Makes the sound effects and voices by running command-line tools: sox for effects, and
 * espeak-ng, sox and oggenc in turn for speech. SoxEffectArgs turns an item's options into one sox
 * command line; MakeSoundFiles gathers the commands of all items into three waves, runs them in a
 * temporary folder and reads the results back into memory. Options and seeds are chosen so that a
 * run repeats the same bytes.
 */
#include "tools/assetgen/Sounds.h"

#include <zlib.h>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/base/Gbk.h"
#include "platform/base/Process.h"

namespace fs = std::filesystem;

// Each name has its branch in SoxEffectArgs, which refuses any other; a new style needs both.
const char* const kSoundStyles[7] = {"blip", "click", "chime", "gong", "rattle", "swish", "fanfare"};

namespace {

// Four significant digits: 110 * 1.48 is passed as 162.8.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%.4g", v);
    return buf;
}

// Splits at commas: "440,550" gives two numbers and an empty text none. An entry that does not
// start with a number, even one with a leading space, counts as 0 and keeps its place, so "440,"
// gives 440 and 0.
std::vector<double> Numbers(const std::string& list) {
    std::vector<double> out;
    size_t at = 0;
    while (at <= list.size() && !list.empty()) {
        const size_t comma = std::min(list.find(',', at), list.size());
        double d = 0.0;
        std::from_chars(list.data() + at, list.data() + comma, d);
        out.push_back(d);
        at = comma + 1;
    }
    return out;
}

// The fallback is for an empty value only; text that is not a number gives 0. Of a list, the first
// entry counts.
double Option(const AssetItem& item, const char* key, double fallback) {
    const std::vector<double> v = Numbers(item.Get(key, ""));
    return v.empty() ? fallback : v[0];
}

// Channels of tones that start one after another: each channel is delayed by
// its place times the step, then all are mixed into one.
void Staggered(std::vector<std::string>& a, const char* wave, const std::vector<double>& freqs, double note,
               double step, double decay) {
    // One wave and frequency pair per tone makes one channel per tone, which the delays further
    // down rely on.
    a.insert(a.end(), {"synth", Num(note)});
    for (double f : freqs) a.insert(a.end(), {wave, Num(f)});
    a.insert(a.end(), {"fade", "l", "0.003", Num(note), Num(note * decay), "delay"});
    // One delay per channel in the order of the tones: three tones at a step of 0.1 start at 0,
    // 0.1 and 0.2 seconds.
    for (size_t i = 0; i < freqs.size(); ++i) a.push_back(Num(step * static_cast<double>(i)));
    a.insert(a.end(), {"remix", "-"});
}

// Trailing blanks and newlines are cut first, so "a\nb\n" answers "b" and not an empty line.
std::string LastLine(const std::string& text) {
    size_t end = text.find_last_not_of(" \r\n\t");
    if (end == std::string::npos) return std::string();
    const size_t begin = text.find_last_of('\n', end);
    return text.substr(begin == std::string::npos ? 0 : begin + 1,
                       end - (begin == std::string::npos ? 0 : begin + 1) + 1);
}

// Source file and line lead the message, and the tool's last line of output, if it left one, ends
// it.
std::string Failure(const AssetItem& item, const PlatProgramRun& run) {
    std::string why = item.strSource + ":" + std::to_string(item.nLine) + ": " + run.strFailure;
    const std::string last = LastLine(run.strOutput);
    return last.empty() ? why : why + ": " + last;
}

// An empty file counts as a failure, so a tool that left nothing behind is noticed.
bool ReadFile(const fs::path& p, std::string* pOut) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    pOut->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad() && !pOut->empty();
}

}  // namespace

// The arguments are handed to the program as a list, so nothing needs quoting. On an unknown style
// pArgs is left as it was.
bool SoxEffectArgs(const AssetItem& item, const std::string& sOut, std::vector<std::string>* pArgs,
                   std::string* pError) {
    const std::string& style = item.Get("style", "");
    // Milliseconds in the data, seconds for sox.
    const double d = Option(item, "ms", 300.0) / 1000.0;
    std::vector<double> freqs = Numbers(item.Get("freq", ""));
    auto freq = [&](size_t i, double fallback) { return i < freqs.size() ? freqs[i] : fallback; };
    // -D: no dither; -R: the noise generators seeded alike on every run. Noise
    // starts 6 dB down so the filters after it do not clip.
    std::vector<std::string> a = {"sox", "-D", "-R", "-n", "-r", std::to_string(kSoundRate),
                                  "-b",  "16", "-c", "1",  "-e", "signed-integer",
                                  sOut};
    if (style == "blip") {
        a.insert(a.end(),
                 {"synth", Num(d), "sine", Num(freq(0, 1200.0)), "fade", "q", "0.003", Num(d), Num(d * 0.7)});
    } else if (style == "click") {
        // The fade-out is as long as the sound, so the noise dies away from its very start.
        a.insert(a.end(), {"synth", Num(d), "whitenoise", "gain", "-6", "highpass", Num(freq(0, 2500.0)),
                           "fade", "l", "0", Num(d), Num(d)});
    } else if (style == "chime" || style == "fanfare") {
        if (freqs.empty()) freqs = {880.0};
        const double n = static_cast<double>(freqs.size());
        // By default each tone starts half an even share after the last; the cap at a full share
        // keeps the note length below positive. Three tones in 600 ms: step 0.1 s, note 0.4 s. A
        // requested step of 300 ms is cut to 0.2 s, note 0.2 s.
        const double step = std::min(Option(item, "step", d * 1000.0 / (2.0 * n)) / 1000.0, d / n);
        // The last tone starts after n - 1 steps and so ends exactly at d.
        const double note = d - step * (n - 1.0);
        if (style == "chime") {
            Staggered(a, "sine", freqs, note, step, 0.95);
        } else {
            Staggered(a, "sawtooth", freqs, note, step, 0.6);
            a.insert(a.end(), {"lowpass", "2400"});
        }
    } else if (style == "gong") {
        // The three upper tones are not whole multiples of the base, which gives the metallic
        // ring: 110 Hz brings 162.8, 223.3 and 301.4. They are mixed to one channel before the
        // tremolo.
        const double f = freq(0, 110.0);
        a.insert(a.end(), {"synth",       Num(d), "sine",        Num(f),  "sine", Num(f * 1.48), "sine",
                           Num(f * 2.03), "sine", Num(f * 2.74), "remix", "-",    "tremolo",     "4",
                           "20",          "fade", "l",           "0.01",  Num(d), Num(d * 0.97)});
    } else if (style == "rattle") {
        // The tremolo at full depth chops the noise into separate knocks, 24 a second unless freq
        // says otherwise.
        a.insert(a.end(), {"synth", Num(d), "whitenoise", "gain", "-6", "tremolo", Num(freq(0, 24.0)), "100",
                           "highpass", "900", "lowpass", "5000", "fade", "q", "0.01", Num(d), Num(d * 0.4)});
    } else if (style == "swish") {
        // The two frequencies bound the band of noise from below and above; long fades at both
        // ends make it swell and pass.
        a.insert(a.end(),
                 {"synth", Num(d), "pinknoise", "gain", "-6", "highpass", Num(freq(0, 600.0)), "lowpass",
                  Num(freq(1, 6000.0)), "fade", "h", Num(d * 0.45), Num(d), Num(d * 0.5)});
    } else {
        *pError = "unknown sound style " + style;
        return false;
    }
    // Last in the chain, so the peak is set after all filters and fades: -3 dB unless the item
    // says otherwise, whatever the style.
    a.insert(a.end(), {"gain", "-n", Num(Option(item, "gain", -3.0))});
    *pArgs = std::move(a);
    return true;
}

// A stream serial taken from the file name, so it is the same on every run; oggenc left to itself
// picks a random one and the file's bytes would change. The mask keeps it within 31 bits.
unsigned long VoiceSerial(const AssetItem& item) {
    const std::string name = item.FileName();
    return crc32(0, reinterpret_cast<const Bytef*>(name.data()), static_cast<uInt>(name.size())) &
           0x7FFFFFFFul;
}

bool MakeSoundFiles(const AssetList& list, const std::vector<const AssetItem*>& items, int nParallel,
                    std::vector<std::string>* pBytes, std::string* pError) {
    std::string dir;
    if (!PlatMakeTempFolder("assetgen.", &dir)) {
        *pError = "no temporary folder for the sound tools";
        return false;
    }
    // Removes the folder on every way out, the error returns included; the results must therefore
    // be in memory before the function ends.
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{dir};
    // Named by the item's index, so items never share a file even when programs run side by side.
    // Voice 5 goes through 5.speech.wav and 5.wav to 5.ogg; effect 5 is 5.effect.wav.
    auto file = [&](size_t i, const char* suffix) {
        return (fs::path(dir) / (std::to_string(i) + suffix)).string();
    };

    // espeak-ng loads a sound-server client to probe for an output it never
    // uses. On an account's first run that client draws on the C library's
    // random sequence while it makes its runtime folder, and espeak-ng's
    // breath noise draws on the same sequence: that voice came out with other
    // bytes. Pinned to a folder of the run and to no server, the client makes
    // no folder, finds no server and starts none.
    const std::string runtime = (fs::path(dir) / "sound-server").string();
    std::error_code ec;
    fs::create_directories(runtime, ec);
    const std::vector<std::string> env = {"PULSE_RUNTIME_PATH=" + runtime,
                                          "PULSE_SERVER=unix:" + runtime + "/none"};

    // The tools run in waves; each wave's programs may run side by side.
    std::vector<PlatProgramRun> waves[3];
    std::vector<size_t> owners[3];
    // owners grows in step with waves, so a failed program can be traced back to its item.
    auto add = [&](int wave, size_t i, std::vector<std::string> argv) {
        waves[wave].push_back({});
        waves[wave].back().argv = std::move(argv);
        waves[wave].back().env = env;
        owners[wave].push_back(i);
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const AssetItem& it = *items[i];
        if (it.strKind == "sound") {
            std::vector<std::string> args;
            std::string why;
            if (!SoxEffectArgs(it, file(i, ".effect.wav"), &args, &why)) {
                *pError = it.strSource + ":" + std::to_string(it.nLine) + ": " + why;
                return false;
            }
            add(0, i, std::move(args));
        } else if (it.strKind == "voice") {
            const AssetSpeaker* who = list.FindSpeaker(it.Get("speaker", ""));
            const std::string text = GbkToUtf8(it.Get("text", ""));
            // A text that starts with a dash would be read by espeak-ng as an option.
            if (!who || text.empty() || text[0] == '-') {
                *pError =
                    it.strSource + ":" + std::to_string(it.nLine) + ": a voice needs a speaker and a text";
                return false;
            }
            // The item's own speed goes before the speaker's; a fraction is cut off.
            const int speed = static_cast<int>(Option(it, "speed", who->nSpeed));
            // The three steps of a voice go into successive waves because each reads the file the
            // one before it wrote.
            add(0, i,
                {"espeak-ng", "-v", who->strVoice, "-s", std::to_string(speed), "-p",
                 std::to_string(who->nPitch), "-a", std::to_string(who->nAmplitude), "-w",
                 file(i, ".speech.wav"), text});
            // Silence cut at both ends, the peak at -1 dB, a short rest at the end.
            add(1, i,
                {"sox",
                 "-D",
                 "-R",
                 file(i, ".speech.wav"),
                 file(i, ".wav"),
                 "silence",
                 "1",
                 "0.01",
                 "0.3%",
                 "reverse",
                 "silence",
                 "1",
                 "0.01",
                 "0.3%",
                 "reverse",
                 "gain",
                 "-n",
                 "-1",
                 "pad",
                 "0.02",
                 "0.08"});
            add(2, i,
                {"oggenc", "-Q", "-q", "3", "--serial", std::to_string(VoiceSerial(it)), "-o",
                 file(i, ".ogg"), file(i, ".wav")});
        }
    }
    for (int w = 0; w < 3; ++w) {
        if (PlatRunPrograms(&waves[w], nParallel)) continue;
        // The failure reported is the first in item order, not the first in time, so the message
        // does not depend on how the programs overlapped.
        for (size_t k = 0; k < waves[w].size(); ++k) {
            if (!waves[w][k].strFailure.empty()) {
                *pError = Failure(*items[owners[w][k]], waves[w][k]);
                return false;
            }
        }
    }
    // One slot per item, at the item's own index; items of other kinds keep an empty one. The
    // caller's vector is replaced only once every file has been read.
    std::vector<std::string> bytes(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const bool bVoice = items[i]->strKind == "voice";
        if (!bVoice && items[i]->strKind != "sound") continue;
        if (!ReadFile(file(i, bVoice ? ".ogg" : ".effect.wav"), &bytes[i])) {
            *pError =
                items[i]->strSource + ":" + std::to_string(items[i]->nLine) + ": the tools wrote no sound";
            return false;
        }
    }
    *pBytes = std::move(bytes);
    return true;
}
