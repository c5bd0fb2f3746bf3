// Effects and voices, made by the sound tools from the data lines: sox
// synthesises each effect from its recipe (16-bit mono WAVE, no dither, in
// repeatable mode); espeak-ng speaks each voice's text, sox trims and levels
// it, and oggenc encodes it with a serial number taken from its name. The
// tools run with the sound-server client they may load pinned to nothing. The
// same lines and tools give the same bytes.
#pragma once

#include <string>
#include <vector>

#include "tools/assetgen/AssetSpec.h"

constexpr int kSoundRate = 22050;

// The effect styles a sound line may name.
extern const char* const kSoundStyles[7];

// sox's arguments for a sound line writing the file sOut; false with the
// reason for a style it does not know.
bool SoxEffectArgs(const AssetItem& item, const std::string& sOut, std::vector<std::string>* pArgs,
                   std::string* pError);

// The Ogg stream's serial number of a voice: from its file name, so each file
// has its own and every run the same.
unsigned long VoiceSerial(const AssetItem& item);

// Runs the tools for every sound and voice line among the items (at most
// nParallel programs at a time) and gives each its file's bytes, in the
// items' order. False with "<source>:<line>: <tool's failure>: <its last
// message line>" for the first line that fails.
bool MakeSoundFiles(const AssetList& list, const std::vector<const AssetItem*>& items, int nParallel,
                    std::vector<std::string>* pBytes, std::string* pError);
