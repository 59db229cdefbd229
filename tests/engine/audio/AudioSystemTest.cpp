// The mixer's decisions, seen through the null back-end: gain, pitch and panning per playback, play
// positions, the voice pool, and sources that come and go.
#include "engine/core/Log.h"
#include "engine/scene/AssetDatabase.h"
#include "tests/engine/audio/AudioFixture.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Finds the first voice in use that plays this clip; a playbackId of 0 marks an unused one. Tests
// give sources separate clips where they must tell them apart. The pointer leads into the
// back-end's list, so look the voice up again after another Step.
const VoiceParams* VoiceOf(const NullAudioBackend& b, const std::shared_ptr<AudioClip>& clip) {
    for (const auto& v : b.lastVoices())
        if (v.playbackId && v.clip == clip) return &v;
    return nullptr;
}

TEST(AudioMixing, AttenuationAndBlendFollowDistance) {
    struct Case {
        float distance, blend, expectedGain;
    } cases[] = {
        {0.5f, 1.0f, 1.0f},   // inside minDistance
        {1.0f, 1.0f, 1.0f},   // at minDistance
        {4.0f, 1.0f, 0.25f},  // 1/d
        {20.0f, 1.0f, 0.1f},  // beyond maxDistance (10) it stops falling
        {4.0f, 0.0f, 1.0f},   // 2D: no attenuation
        {4.0f, 0.5f, 0.625f}, // half way between 1 and 0.25
    };
    for (const Case& c : cases) {
        // A fresh engine for each row, so no earlier source takes part.
        AudioFixture f;
        auto clip = SineClip(440.0f, 1.0f);
        AudioSource* s = f.Source({c.distance, 0.0f, 0.0f}, clip);
        s->spatialBlend = c.blend;
        s->maxDistance = 10.0f;
        s->volume = 0.8f;
        s->Play();
        f.Step();
        const VoiceParams* v = VoiceOf(f.null(), clip);
        ASSERT_NE(v, nullptr) << "distance " << c.distance << " blend " << c.blend;
        // Volume multiplies the blended attenuation: the last row expects 0.8 * 0.625 = 0.5.
        EXPECT_NEAR(v->gain, 0.8f * c.expectedGain, 1e-4f)
            << "distance " << c.distance << " blend " << c.blend;
        // From an even blend upwards the voice is handed over as spatial.
        EXPECT_EQ(v->spatial, c.blend >= 0.5f);
    }
}

TEST(AudioMixing, PositionIsInListenerSpace) {
    AudioFixture f;
    f.listenerObject->transform()->SetRotation(Quaternion::Euler(0.0f, 90.0f, 0.0f)); // facing +X
    auto clip = SineClip(440.0f, 1.0f);
    AudioSource* s = f.Source({0.0f, 0.0f, 5.0f}, clip); // world +Z: to the listener's left
    s->spatialBlend = 1.0f;
    s->Play();
    f.Step();
    const VoiceParams* v = VoiceOf(f.null(), clip);
    ASSERT_NE(v, nullptr);
    // Turned to face +X, the listener has world -Z on its right, so 5 m along +Z becomes x = -5
    // with nothing ahead.
    EXPECT_NEAR(v->position.x, -5.0f, 1e-4f);
    EXPECT_NEAR(v->position.z, 0.0f, 1e-4f);
}

TEST(AudioMixing, DopplerRaisesAnApproachingSourceAndLowersAReceedingOne) {
    Vector3 toListener{0.0f, 0.0f, -1.0f}; // the source is ahead, on +Z
    // Closing at 30 m/s with sound at 343 m/s gives 343 / (343 - 30), about 1.096.
    EXPECT_NEAR(AudioSystem::DopplerFactor(toListener, {0, 0, -30}, {}, 1.0f), 343.0f / 313.0f, 1e-4f);
    EXPECT_NEAR(AudioSystem::DopplerFactor(toListener, {0, 0, 30}, {}, 1.0f), 343.0f / 373.0f, 1e-4f);
    // A factor of 0 in the last argument switches the effect off.
    EXPECT_NEAR(AudioSystem::DopplerFactor(toListener, {0, 0, 30}, {}, 0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(AudioSystem::DopplerFactor(toListener, {30, 0, 0}, {}, 1.0f), 1.0f, 1e-6f); // passing across
    // A teleport-fast source is kept within an octave.
    EXPECT_LE(AudioSystem::DopplerFactor(toListener, {0, 0, -5000}, {}, 1.0f), 2.0f);

    // Moving the object between frames gives it a velocity.
    AudioFixture f;
    auto clip = SineClip(440.0f, 1.0f);
    AudioSource* s = f.Source({0.0f, 0.0f, 50.0f}, clip);
    s->spatialBlend = 1.0f;
    s->Play();
    // One frame at rest gives the mixer a previous position to measure the first move from.
    f.Step();
    for (int i = 0; i < 3; ++i) {
        s->transform()->SetPosition(s->transform()->position() +
                                    Vector3{0.0f, 0.0f, -0.5f}); // 30 m/s at 60 Hz
        f.Step();
    }
    const VoiceParams* v = VoiceOf(f.null(), clip);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->pitch, 343.0f / 313.0f, 1e-3f);
    // A teleport is not a motion: no shriek for the frame of the jump.
    s->transform()->SetPosition({0.0f, 0.0f, 400.0f});
    // From 48.5 to 400 m in one frame would be about 21,000 m/s; the pitch must be exactly
    // neutral, not merely capped.
    f.Step();
    EXPECT_NEAR(VoiceOf(f.null(), clip)->pitch, 1.0f, 1e-6f);
}

TEST(AudioMixing, VolumeSettingsScaleTheirGroups) {
    AudioFixture f;
    auto engineClip = SineClip(100.0f, 1.0f), effectClip = SineClip(900.0f, 1.0f);
    // Both sources sit on the listener, so distance takes nothing off the gains.
    AudioSource* e = f.Source({}, engineClip);
    e->group = AudioGroup::Engine;
    e->Play();
    f.Source({}, effectClip)->Play();
    AudioLevels levels{0.5f, 0.4f, 1.0f};
    // The lambda reads levels by reference, which is how the later change to master reaches the
    // mixer.
    f.audio->SetLevelsSource([&levels] { return levels; });
    f.Step();
    // Master times group: 0.5 * 0.4 = 0.2 for the engine, 0.5 * 1.0 = 0.5 for the effect.
    EXPECT_NEAR(VoiceOf(f.null(), engineClip)->gain, 0.2f, 1e-5f);
    EXPECT_NEAR(VoiceOf(f.null(), effectClip)->gain, 0.5f, 1e-5f);
    levels.master = 0.0f; // applied on the next frame, nothing sounds
    f.Step();
    EXPECT_EQ(VoiceOf(f.null(), engineClip), nullptr);
    EXPECT_EQ(VoiceOf(f.null(), effectClip), nullptr);
    EXPECT_TRUE(e->isPlaying()) << "muted sources keep playing silently";
}

// Four sources share one 0.25 s clip and differ only in loop and pitch, so their ends can be
// compared on the same frames.
TEST(AudioPlayback, OnceEndsLoopWrapsAndZeroPitchHolds) {
    AudioFixture f;
    auto clip = SineClip(440.0f, 0.25f);
    AudioSource* once = f.Source({}, clip, false);
    AudioSource* looped = f.Source({}, clip, true);
    AudioSource* held = f.Source({}, clip, false);
    held->pitch = 0.0f;
    AudioSource* fast = f.Source({}, clip, false);
    fast->pitch = 2.0f;
    for (AudioSource* s : {once, looped, held, fast})
        s->Play();
    f.Step(9); // 0.15 s
    EXPECT_FALSE(fast->isPlaying()) << "twice the speed: over after 0.125 s";
    EXPECT_TRUE(once->isPlaying());
    f.Step(9); // 0.3 s
    EXPECT_FALSE(once->isPlaying());
    EXPECT_TRUE(looped->isPlaying());
    // 0.3 s played less one 0.25 s pass leaves 0.05 s. The tolerance covers the frame steps and
    // the half sample cut from the clip.
    EXPECT_NEAR(looped->time(), 0.05f, 0.002f);
    EXPECT_TRUE(held->isPlaying());
    // At zero pitch the position never moves, so the playback cannot reach its end.
    EXPECT_FLOAT_EQ(held->time(), 0.0f);
    EXPECT_EQ(VoiceOf(f.null(), clip) != nullptr, true) << "the loop still has a voice";
}

TEST(AudioPlayback, APauseHoldsEveryPlaybackInSilence) {
    AudioFixture f;
    auto clip = SineClip(440.0f, 1.0f);
    AudioSource* s = f.Source({}, clip);
    s->Play();
    f.Step(6);
    float before = s->time();
    f.engine.SetPaused(true);
    // Started during the pause: it must stay silent now and still be there afterwards.
    AudioSource::PlayClipAtPoint(clip, {0.0f, 0.0f, 1.0f});
    f.Step(30);
    EXPECT_EQ(f.audio->voicedCount(), 0);
    EXPECT_EQ(VoiceOf(f.null(), clip), nullptr);
    // Half a second of paused frames must not move the play position.
    EXPECT_FLOAT_EQ(s->time(), before);
    EXPECT_TRUE(s->isPlaying());
    f.engine.SetPaused(false);
    f.Step();
    EXPECT_EQ(f.audio->voicedCount(), 2) << "the loop and the clip played at a point while paused";
    const VoiceParams* v = VoiceOf(f.null(), clip);
    ASSERT_NE(v, nullptr);
    EXPECT_GT(s->time(), before);
}

TEST(AudioPlayback, OneShotsLayerAndStopEndsThemAll) {
    AudioFixture f;
    auto loopClip = SineClip(100.0f, 1.0f), shot = SineClip(2000.0f, 0.1f);
    AudioSource* s = f.Source({}, loopClip);
    s->Play();
    s->PlayOneShot(shot, 0.5f);
    s->PlayOneShot(shot, 0.25f);
    f.Step();
    int shots = 0;
    // Counts by hand because VoiceOf stops at the first match, and both shots use the same clip.
    for (const auto& v : f.null().lastVoices())
        if (v.playbackId && v.clip == shot) ++shots;
    EXPECT_EQ(shots, 2);
    EXPECT_TRUE(s->isPlaying());
    // Eleven frames in all, about 0.18 s, are past the 0.1 s shot but within the looping clip.
    f.Step(10);
    EXPECT_EQ(s->oneShotCount(), 0) << "one-shots end with their clip";
    // Stopped with no frame in between, so Stop has to clear even a shot the mixer has not yet
    // seen.
    s->PlayOneShot(shot);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->oneShotCount(), 0);
}

TEST(AudioPlayback, ChangingTheClipStopsIt) {
    AudioFixture f;
    auto a = SineClip(100.0f, 1.0f), b = SineClip(200.0f, 1.0f);
    AudioSource* s = f.Source({}, a);
    s->Play();
    // Setting the clip it already has must not interrupt the sound; only a different one does.
    s->SetClip(a);
    EXPECT_TRUE(s->isPlaying()) << "the same clip goes on";
    s->SetClip(b);
    EXPECT_FALSE(s->isPlaying());
}

TEST(AudioPlayback, PlayClipAtPointSoundsOnceInPlace) {
    AudioFixture f;
    auto clip = SineClip(1000.0f, 0.1f);
    AudioSource::PlayClipAtPoint(clip, {0.0f, 0.0f, 2.0f}, 0.5f);
    f.Step();
    const VoiceParams* v = VoiceOf(f.null(), clip);
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->spatial);
    EXPECT_NEAR(v->gain, 0.25f, 1e-5f); // 0.5 at 2 m with the default 1 m near distance
    // Eleven frames in all outlast the 0.1 s clip, and it does not loop.
    f.Step(10);
    EXPECT_EQ(VoiceOf(f.null(), clip), nullptr);
}

TEST(AudioVoices, TheMostImportantAndLoudestKeepVoicesWhenTheyRunOut) {
    // Four voices for eight sources at 2 to 9 m, whose gains fall from 1/2 to 1/9.
    AudioFixture f(std::make_unique<NullAudioBackend>(4));
    auto clip = SineClip(300.0f, 1.0f);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 8; ++i) { // farther and farther: quieter and quieter
        AudioSource* s = f.Source({0.0f, 0.0f, 2.0f + i}, clip);
        s->spatialBlend = 1.0f;
        s->Play();
        sources.push_back(s);
    }
    // A lower number ranks higher, so this source at 9 m beats nearer ones. The other three voices
    // go by loudness to sources 0, 1 and 2.
    sources[7]->priority = 0; // the quietest matters most
    f.Step();
    // Audible counts what could be heard before the pool's limit; voiced counts what got a voice.
    EXPECT_EQ(f.audio->audibleCount(), 8);
    EXPECT_EQ(f.audio->voicedCount(), 4);
    std::vector<std::uint64_t> voiced;
    for (const auto& v : f.null().lastVoices())
        voiced.push_back(v.playbackId);
    auto has = [&](AudioSource* s) {
        // Compares playback ids, since all eight sources share one clip.
        return std::find(voiced.begin(), voiced.end(), s->mainPlayback().id) != voiced.end();
    };
    EXPECT_TRUE(has(sources[7]));
    EXPECT_TRUE(has(sources[0]) && has(sources[1]) && has(sources[2]));
    EXPECT_FALSE(has(sources[3]));
    // A voice stays with its playback from frame to frame (no restarts).
    auto before = f.null().lastVoices();
    f.Step();
    // Compares slot by slot: the same ids in another order would also mean sounds restarting on
    // other voices.
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(f.null().lastVoices()[i].playbackId, before[i].playbackId) << "voice " << i;
    // Silenced sources leave voices to others; positions of the voiceless ones ran on meanwhile.
    sources[0]->Stop();
    // The freed voice goes to source 3, at 5 m the loudest of those still waiting.
    f.Step();
    EXPECT_TRUE(
        std::any_of(f.null().lastVoices().begin(), f.null().lastVoices().end(),
                    [&](const VoiceParams& v) { return v.playbackId == sources[3]->mainPlayback().id; }));
    // Three frames are 0.05 s, though it had a voice only in the last one: a position counts on
    // without a voice.
    EXPECT_GT(sources[3]->time(), 0.04f);
}

TEST(AudioVoices, ASourceDestroyedWhilePlayingGivesItsVoiceBack) {
    AudioFixture f;
    auto clip = SineClip(300.0f, 1.0f);
    AudioSource* s = f.Source({}, clip);
    s->Play();
    s->PlayOneShot(clip);
    f.Step();
    // The loop and the one-shot each hold a voice, although both use the same clip and source.
    EXPECT_EQ(f.audio->voicedCount(), 2);
    Destroy(s->gameObject());
    f.Step(); // destroyed at the end of this frame
    f.Step();
    EXPECT_EQ(f.audio->voicedCount(), 0);
    EXPECT_EQ(VoiceOf(f.null(), clip), nullptr);
    // A disabled source is silent too and plays again when enabled (it plays on awake).
    AudioSource* t = f.Source({}, clip);
    // Needed for the last check: enabling starts the source again only because this is set.
    t->playOnAwake = true;
    t->Play();
    t->SetEnabled(false);
    f.Step();
    // Disabling ends the playback, unlike muting, which leaves it running in silence.
    EXPECT_FALSE(t->isPlaying());
    EXPECT_EQ(f.audio->voicedCount(), 0);
    t->SetEnabled(true);
    f.Step();
    EXPECT_TRUE(t->isPlaying());
}

TEST(AudioClips, MissingOrCorruptFilesAreReportedWithTheirPathAndLeaveTheFieldEmpty) {
    namespace fs = std::filesystem;
    fs::path root = fs::temp_directory_path() / "crumple-audio-clips";
    fs::create_directories(root / "clips");
    // Starts with the RIFF letters but holds no sound data, so judging by the first bytes alone
    // would let it through.
    std::ofstream(root / "clips" / "broken.wav") << "RIFF this is not a wave file";
    std::string error;
    // Loading directly reports through the error string; the asset database below reports to the
    // log instead.
    EXPECT_EQ(AudioClip::LoadFromFile((root / "clips" / "broken.wav").string(), error), nullptr);
    EXPECT_NE(error.find("not a readable sound file"), std::string::npos) << error;

    AssetDatabase assets(root.string());
    Engine engine;
    // Set up before the loads so that it catches their messages.
    LogCapture log;
    const AssetType clipType{std::type_index(typeid(AudioClip)), "clip"};
    for (const char* path : {"clips/broken.wav", "clips/missing.wav"}) {
        auto clip = assets.LoadAsset(path, clipType);
        EXPECT_EQ(clip, nullptr);
        // The path as asked for must be in the error, whether the file is broken or absent.
        EXPECT_TRUE(log.Contains(path, LogLevel::Error)) << path;
    }
}

TEST(AudioClips, TheGeneratedClipsLoad) {
    std::string error;
    auto clip = AudioClip::LoadFromFile(CRUMPLE_SOURCE_DIR "/assets/clips/engine_low.flac", error);
    ASSERT_NE(clip, nullptr) << error;
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frequency(), 22050);
    // One sample lasts about 45 microseconds, so this tolerance demands exactly 22050 samples.
    EXPECT_NEAR(clip->length(), 1.0, 1e-6);
}

} // namespace
} // namespace crumple::test
