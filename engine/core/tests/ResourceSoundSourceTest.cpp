// The music module playing sounds by name from the resource module of its core.
#include "engine/core/ResourceSoundSource.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/GameCore.h"
#include "engine/core/ResourceModule.h"
#include "platform/audio/FakeAudioDevice.h"
#include "platform/base/Clock.h"

namespace {

// Registers one sound in a core's resource module and looks it up through the source, first
// directly and then by way of a music module that plays it. The same source must fail once the
// core has unloaded its modules, so a lookup depends on what is loaded at that moment.
TEST(ResourceSoundSource, SoundsAreTheResourcesOwnBytesFoundByTheirName) {
    CScopedFakeClock clock;
    CScopedFakeAudioDevice audio;
    GameCore core;
    ResourceModule* res = new ResourceModule();
    ASSERT_EQ(core.LoadModule(res, TRUE, FALSE), CORE_OK);
    const char wav[] = "RIFF ding";
    NameKey key;
    // sizeof counts the closing zero, so ten bytes are registered for nine characters, and the
    // size check below expects ten.
    res->AddMemory(&key, "ding.wav", wav, sizeof(wav));

    ResourceSoundSource source(&core);
    const BYTE* data = nullptr;
    DWORD size = 0, ext = 0;
    // The key is made with a folder in front, which must not keep it from matching the bare
    // registered name.
    ASSERT_TRUE(source.GetSound(MusicModule::SoundKey("sounds\\ding.wav"), &data, &size, &ext));
    EXPECT_EQ(data, res->GetData(key));  // no copy
    EXPECT_EQ(size, sizeof(wav));
    EXPECT_EQ(ext, NameHash(".wav"));
    EXPECT_FALSE(source.GetSound(MusicModule::SoundKey("dong.wav"), &data, &size, &ext));

    MusicModule* music = new MusicModule(&source);
    ASSERT_EQ(core.LoadModule(music, TRUE, FALSE), CORE_OK);
    const DWORD channel = music->PlaySound("ding", 1, nullptr);
    EXPECT_NE(channel, 0u);
    EXPECT_EQ(music->IsChannelPlaying(channel), 1);

    core.UnloadAll();  // the resource module goes first: the source finds nothing
    EXPECT_FALSE(source.GetSound(MusicModule::SoundKey("ding.wav"), &data, &size, &ext));
    ResourceSoundSource lost(nullptr);
    EXPECT_FALSE(lost.GetSound(MusicModule::SoundKey("ding.wav"), &data, &size, &ext));
}

}  // namespace
