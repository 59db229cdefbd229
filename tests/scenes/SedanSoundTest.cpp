// The sedan's voice on the proving ground: recordings through the loopback device measured with an FFT,
// and the sound component's reactions to the car (surfaces, turbo, back-fire, glass, wind, impacts).
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/render/HeadlessBackend.h"
#include "engine/render/RenderSystem.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarSFX.h"
#include "game/Scripts/GamePlay/VehicleComponents/Light/LightObject.h"
#include "tests/scenes/ProvingGround.h"
#include "tests/support/Spectrum.h"
#include <algorithm>
#include <cstdlib>
#include <set>

namespace crumple::test {
namespace {

// A double, so dividing a sample count by it gives fractional seconds.
constexpr double kRate = OpenAlBackend::kLoopbackRate;
// Multiplying km/h by this gives m/s: 50 km/h becomes 13.9 m/s, the unit the car's speeds are
// compared in.
constexpr float kKph = 1.0f / 3.6f;

// The proving ground with headless rendering (so the car is seen) and sound: recorded into memory through
// the loopback device, or mixed for the null back-end.
class SoundGround {
public:
    // The tests share this set-up. With record set, the samples rendered by the loopback device
    // are appended to stereo, whose length then serves as the clock of the recording. Without it
    // the audio system gets a null back-end and tests read the state of the sources instead of
    // samples. Failures are recorded here without ending the test, so each test asserts ok()
    // before it touches sfx.
    explicit SoundGround(bool record)
        : pg([this, record](Engine& e) {
              e.AddSystem(std::make_unique<RenderSystem>(std::make_unique<HeadlessBackend>()));
              // Stays null when no recording is asked for or when the loopback device can't be
              // opened; the audio system is added either way. The sink gets n frames of two floats
              // each, hence the 2 * n.
              std::unique_ptr<AudioBackend> backend;
              std::string error;
              if (record)
                  backend = OpenAlBackend::OpenLoopback(
                      [this](const float* f, long n) { stereo.insert(stereo.end(), f, f + 2 * n); }, error);
              if (record && !backend) ADD_FAILURE() << error;
              audio = e.AddSystem(std::make_unique<AudioSystem>(std::move(backend)));
          }) {
        // pg.ok() comes first because the car is dereferenced right after it. The cast also gives
        // null when the car carries some other kind of vehicle sound.
        sfx = pg.ok() ? dynamic_cast<CarSFX*>(pg.car->VehicleSFX()) : nullptr;
        // Fatal gtest assertions can't be used in a constructor, so this only marks the failure
        // and leaves the stopping to the caller's ASSERT_TRUE(ok()).
        if (!sfx) ADD_FAILURE() << "the sedan has no CarSFX";
    }
    bool ok() const { return sfx != nullptr; }
    // With CRUMPLE_SOUND_OUT set to a folder, the recording is kept there as NAME.wav to listen to.
    void Keep(const char* name) const {
        const char* dir = std::getenv("CRUMPLE_SOUND_OUT");
        // Nothing is written for tests that don't record, even with the folder set.
        if (!dir || stereo.empty()) return;
        std::string error;
        WavWriter out(std::string(dir) + "/" + name + ".wav", OpenAlBackend::kLoopbackRate, 2, error);
        // The writer counts frames, not floats, so the interleaved size is halved.
        out.Write(stereo.data(), static_cast<long>(stereo.size() / 2));
    }
    // Seconds of recording so far.
    double recorded() const { return static_cast<double>(stereo.size() / 2) / kRate; }
    // One-shots of `clip` started on the effects source since the last call.
    int NewShots(const AudioClipPtr& clip) {
        // Counts each shot once, by its id. Calls for different clips don't disturb each other,
        // and a repeated call returns 0 until another shot of that clip starts.
        int n = 0;
        // The clip is compared before the id is inserted. The other way round, asking for one clip
        // would mark the shots of all others as seen and later calls would miss them.
        for (const auto& shot : sfx->OtherEffectsSource->oneShots())
            if (shot.clip == clip && seen.insert(shot.id).second) ++n;
        return n;
    }
    // Ids already counted by NewShots, shared by all clips.
    std::set<std::uint64_t> seen;

    // Interleaved left and right samples. The members above pg are initialised before it, so the
    // set-up lambda can fill them while pg is being built, and they outlive pg, whose sound system
    // holds a sink writing into this vector.
    std::vector<float> stereo;
    // If declared after pg, its null initialiser would run later than the set-up lambda and wipe
    // the pointer.
    AudioSystem* audio = nullptr;
    ProvingGround pg;
    CarSFX* sfx = nullptr;
};

TEST(SedanSoundRecording, TheEngineFundamentalFollowsRpmOnAFullThrottleLaunch) {
    SoundGround g(true);
    ASSERT_TRUE(g.ok());
    g.pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    // Back-fire pops at the rev limiter are louder than the engine for a moment; they have tests of their
    // own.
    g.pg.car->Engine.ProbabilityBackfire = 0.0f;
    // Windows overlap by half. A longer block separates neighbouring frequencies better but smears
    // the pitch while the revs are climbing.
    const size_t block = 8192, hop = 4096;
    std::vector<double> rpmAtSample; // rpm per rendered sample frame (the frame's rpm)
    g.pg.control->values.Acceleration = 1.0f;
    // In frames. What was recorded while the car was being placed is left out of the analysis.
    size_t start = g.stereo.size() / 2;
    g.pg.Run(12.0f, {}, [&] {
        size_t now = g.stereo.size() / 2;
        // resize keeps the entries already there and writes the current rpm only into the appended
        // ones, so each sample carries the rpm of the frame that rendered it.
        rpmAtSample.resize(now - start, g.pg.car->EngineRPM());
    });
    // Twice start turns frames back into floats, so mono[0] and rpmAtSample[0] belong to the same
    // moment.
    auto mono = Mono(std::vector<float>(g.stereo.begin() + 2 * start, g.stereo.end()));
    std::vector<double> heard, rpm;
    // Stops at the last window that fits both series, so neither index runs past its end.
    for (size_t at = 0; at + block <= std::min(mono.size(), rpmAtSample.size()); at += hop) {
        double mean = 0.0;
        // The spectrum covers the whole window, so the heard pitch is paired with the mean rpm
        // over the same samples rather than with one reading.
        for (size_t i = at; i < at + block; ++i)
            mean += rpmAtSample[i];
        rpm.push_back(mean / block);
        heard.push_back(HarmonicPitch(MagnitudeSpectrum(mono, at, block), kRate, block, 30.0, 400.0));
    }
    g.Keep("launch");
    // Correlating the two series leaves out the constant factor between rpm and hertz, so the test
    // needs no assumption about it.
    double r = Correlation(heard, rpm);
    std::printf("[ measured ] engine fundamental vs rpm over %zu blocks: correlation %.3f\n", heard.size(),
                r);
    EXPECT_GE(r, 0.9);
}

TEST(SedanSoundRecording, AWallHitAt50KphSoundsWithin50msOfTheContact) {
    SoundGround g(true);
    ASSERT_TRUE(g.ok());
    // With its centre at z = 140 and a depth of 1 m, the wall's near face is at z = 139.5, about
    // 80 m from where the car is placed. That leaves room to reach speed first.
    GameObject* wall = g.pg.car->gameObject()->scene()->CreateGameObject("Wall");
    wall->transform()->SetPosition({0.0f, 1.5f, 140.0f});
    wall->AddComponent<BoxCollider>()->SetSize({20.0f, 3.0f, 1.0f});
    g.pg.Place({0.0f, 0.5f, 60.0f}, 0.0f);
    ASSERT_TRUE(g.pg.AccelerateTo(50.0f * kKph));
    // Negative means the wall has not been touched yet.
    double contact = -1.0;
    g.pg.car->CollisionAction.Add([&](VehicleController*, const Collision& c) {
        // Keeps the first contact with this wall and ignores other collisions. The time is the
        // length of the recording, not engine time, so it converts directly into a sample index.
        if (contact < 0.0 && c.collider && c.collider->gameObject() == wall) contact = g.recorded();
    });
    // Held at 50 km/h up to the wall.
    g.pg.Run(
        8.0f, [&] { return contact >= 0.0; },
        [&] { g.pg.control->values.Acceleration = g.pg.car->CurrentSpeed() < 50.0f * kKph ? 1.0f : 0.0f; });
    // The drive also ends after 8 s without a hit, and then there is no contact to measure from.
    ASSERT_GE(contact, 0.0) << "the car reached the wall";
    g.pg.control->Release();
    // 25 frames of 0.02 s leave half a second of sound after the hit for the onset search.
    g.pg.Step(25);
    g.Keep("wall_hit");
    // The engine and tyres change slowly from sample to sample; a crash does not. Sample-to-sample
    // differences in 2 ms blocks: the transient is the first block four times above the 200 ms before the
    // contact.
    auto mono = Mono(g.stereo);
    // Runs from the back so that mono[i - 1] still holds the original sample when it is
    // subtracted. Going forwards would subtract values that were already differences.
    for (size_t i = mono.size() - 1; i > 0; --i)
        mono[i] -= mono[i - 1];
    const size_t b = static_cast<size_t>(0.002 * kRate);
    size_t contactAt = static_cast<size_t>(contact * kRate);
    double before = 0.0;
    // The run-up lasts far longer than 0.2 s, so this unsigned subtraction can't wrap below zero.
    for (size_t i = contactAt - static_cast<size_t>(0.2 * kRate); i < contactAt; ++i)
        before += mono[i] * mono[i];
    // Energy per sample, the same measure as e / b below.
    before /= 0.2 * kRate;
    double onset = -1.0;
    // The search starts 0.1 s before the contact, so a sound that comes too early is found as well
    // and fails the two-sided tolerance at the end.
    for (size_t at = contactAt - static_cast<size_t>(0.1 * kRate); at + b < mono.size(); at += b) {
        double e = 0.0;
        for (size_t i = at; i < at + b; ++i)
            e += mono[i] * mono[i];
        // Four times the energy is twice the amplitude. The onset is taken as the start of the
        // block, which makes it accurate to 2 ms.
        if (e / b > 4.0 * before) {
            onset = static_cast<double>(at) / kRate;
            break;
        }
    }
    std::printf("[ measured ] wall contact at %.3f s, impact sound at %.3f s\n", contact, onset);
    ASSERT_GE(onset, 0.0) << "no transient after the contact";
    EXPECT_NEAR(onset, contact, 0.05);
}

TEST(SedanSoundRecording, SilenceStaysSilenceWithTheEngineOffAndTheCarStill) {
    SoundGround g(true);
    ASSERT_TRUE(g.ok());
    g.pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    g.pg.car->StopEngine();
    g.pg.Step(150); // the stop clip and the dying engine pass
    // Counted in floats, not frames, and used directly as an offset into the interleaved samples.
    size_t from = g.stereo.size();
    g.pg.Step(100);
    g.Keep("engine_off");
    std::vector<float> tail(g.stereo.begin() + from, g.stereo.end());
    double db = RmsDbfs(tail);
    std::printf("[ measured ] engine off, car still: %.1f dBFS\n", db);
    // -60 dBFS is a thousandth of full scale in amplitude.
    EXPECT_LT(db, -60.0);
    for (const auto& s : g.sfx->EngineSources())
        EXPECT_TRUE(!s || !s->isPlaying() || s->pitch <= 0.0f) << "engine sources hold at zero pitch or stop";
}

TEST(SedanSound, EngineSourcesAreTheReferenceAndTwoCopies) {
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    g.pg.Step(); // set up before the first frame
    const auto& sources = g.sfx->EngineSources();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0].get(), g.sfx->EngineSourceRef.get()) << "the reference plays its own clip";
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(sources[i]->gameObject()->name, "Engine source (" + std::to_string(i) + ")");
    EXPECT_EQ(g.sfx->EngineSourcesRanges(), (std::vector<float>{0.3f, 0.6f, 1.0f}));
    // Idling: the low band alone, all at the idle pitch.
    g.pg.Step(50);
    EXPECT_TRUE(sources[0]->isPlaying());
    EXPECT_FALSE(sources[2]->isPlaying());
    float t = std::clamp(g.sfx->RpmFraction(), 0.0f, 1.0f);
    // The pitch runs linearly from MinEnginePitch at fraction 0 to MaxEnginePitch at 1; a fraction
    // of 0.25 lies a quarter of the way up. The clamp keeps revs outside the range at the nearer
    // end.
    EXPECT_NEAR(sources[0]->pitch,
                g.sfx->MinEnginePitch + (g.sfx->MaxEnginePitch - g.sfx->MinEnginePitch) * t, 1e-4f);
}

TEST(SedanSound, ALoneEngineClipFollowsTheRevs) {
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    // Cleared before Place runs the first frames, because the engine sources are set up from the
    // clips that are present then.
    g.sfx->MediumEngineClip = nullptr;
    g.sfx->HighEngineClip = nullptr;
    g.pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    ASSERT_EQ(g.sfx->EngineSources().size(), 1u);
    EXPECT_EQ(g.sfx->EngineSourcesRanges(), std::vector<float>{1.0f});
    g.pg.control->values.Acceleration = 1.0f;
    g.pg.Step(60);
    float t = std::clamp(g.sfx->RpmFraction(), 0.0f, 1.0f);
    // Makes sure the engine has really revved up, so the pitch check can't pass on a value from
    // the bottom of the range.
    EXPECT_GT(t, 0.2f);
    EXPECT_NEAR(g.sfx->EngineSources()[0]->pitch,
                g.sfx->MinEnginePitch + (g.sfx->MaxEnginePitch - g.sfx->MinEnginePitch) * t, 1e-4f);
}

TEST(SedanSound, AStoppedEngineGlidesDownAndSaysSoOnce) {
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    g.pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    const auto& sources = g.sfx->EngineSources();
    ASSERT_EQ(sources.size(), 3u);
    g.pg.car->StopEngine();
    // Checked with no frame in between: the stop clip starts within StopEngine itself. Counting it
    // here also lets the last check prove that it was not played again.
    EXPECT_EQ(g.NewShots(g.sfx->StopEngineClip), 1);
    float last = sources[0]->pitch;
    for (int i = 0; i < 50; ++i) {
        g.pg.Step();
        float now = sources[0]->pitch;
        // One unit per second over a 0.02 s frame is 0.02; the small extra absorbs rounding.
        EXPECT_LE(std::fabs(now - last), 0.02f + 1e-5f)
            << "at most one pitch unit per second (frame " << i << ")";
        last = now;
        EXPECT_FALSE(sources[1]->isPlaying() || sources[2]->isPlaying()) << "only the first band sounds";
    }
    // Below idle the pitch shrinks with the revs: at half of MinRPM it is half the idle pitch, and
    // at standstill zero.
    float target =
        g.sfx->MinEnginePitch * std::clamp(g.pg.car->EngineRPM() / g.pg.car->Engine.MinRPM, 0.0f, 1.0f);
    EXPECT_NEAR(last, target, 1e-5f) << "reached within a second";
    EXPECT_EQ(g.NewShots(g.sfx->StopEngineClip), 0);
}

TEST(SedanSound, SuspensionKnocksWaitForTheCarToSettleThenFollowHardDrops) {
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    auto knocks = [&] {
        return g.NewShots(g.sfx->LowSuspensionClip) + g.NewShots(g.sfx->MediumSuspensionClip) +
               g.NewShots(g.sfx->HighSuspensionClip);
    };
    // The car drops onto its wheels as the level starts: quiet for the first half second.
    g.pg.car->RB()->SetPosition(g.pg.position() + Vector3{0.0f, 0.4f, 0.0f});
    // 24 frames are 0.48 s, just inside the quiet half second.
    for (int i = 0; i < 24; ++i) {
        g.pg.Step();
        EXPECT_EQ(knocks(), 0) << "frame " << i;
    }
    g.pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    // The result is dropped on purpose: knocks from placing the car are marked as seen and don't
    // count for the drop below.
    knocks();
    g.pg.body()->SetPosition(g.pg.position() + Vector3{0.0f, 0.6f, 0.0f});
    int heard = 0;
    // A free fall of 0.6 m takes about 0.35 s, so one second covers the landing.
    for (int i = 0; i < 50; ++i) {
        g.pg.Step();
        heard += knocks();
    }
    EXPECT_GE(heard, 1) << "a 0.6 m drop knocks";
}

TEST(SedanSound, EachSurfaceRollsWithItsOwnClip) {
    // Ground shares its clip with Dirt, and Sand with Desert, so the entry is looked up by surface
    // type and the clip name checked separately. The patch name only labels failures.
    struct Case {
        const char* patch;
        float z;
        GroundType type;
        const char* clip;
    } cases[] = {
        {"Ground", 60.0f, GroundType::Ground, "tyre_roll_dirt"},
        {"Sand", 105.0f, GroundType::Sand, "tyre_roll_sand"},
        {"Gravel", 150.0f, GroundType::Gravel, "tyre_roll_gravel"},
        {"Dirt", 195.0f, GroundType::Dirt, "tyre_roll_dirt"},
        {"Desert", 240.0f, GroundType::Desert, "tyre_roll_sand"},
    };
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    for (const Case& c : cases) {
        // Up to speed on the asphalt before the patch, then rolling across it.
        g.pg.Place({60.0f, 0.5f, c.z - 45.0f}, 0.0f);
        ASSERT_TRUE(g.pg.AccelerateTo(8.0f)) << c.patch;
        // The car coasts the rest of the way, so the loop is checked with the throttle released.
        g.pg.control->Release();
        g.pg.Run(10.0f, [&] { return g.pg.position().z > c.z + 2.0f; });
        auto it = g.sfx->WheelSounds().find(c.type);
        ASSERT_NE(it, g.sfx->WheelSounds().end()) << c.patch;
        AudioSource* source = it->second->Source.get();
        ASSERT_NE(source, nullptr) << c.patch;
        ASSERT_NE(source->clip(), nullptr) << c.patch;
        EXPECT_EQ(source->clip()->name(), c.clip) << c.patch;
        EXPECT_TRUE(source->isPlaying()) << c.patch;
        EXPECT_GT(source->volume, 0.05f) << c.patch;
    }
    // Standing still, every tyre loop fades out (a fifth per frame at 50 Hz) and stops once effectively zero.
    g.pg.control->Release();
    g.pg.control->values.HandBrake = true;
    // Most of these 12 s are for the car to stop. The fade itself is short: losing a fifth per
    // frame takes full volume below 0.0001 in 42 frames.
    g.pg.Step(600);
    ASSERT_LT(g.pg.car->CurrentSpeed(), 0.05f);
    // A body at rest still creeps by micrometres a second, so a loop may stay formally on, far below hearing.
    for (const auto& [type, entry] : g.sfx->WheelSounds())
        EXPECT_TRUE(!entry->Source->isPlaying() || entry->Source->volume < 1e-4f)
            << "ground " << static_cast<int>(type) << ": volume " << entry->Source->volume;
}

TEST(SedanSound, AnUnlistedSurfaceBorrowsTheFirstEntryOnANewSourceOfItsOwn) {
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    auto& list = g.sfx->GroundSounds;
    // Removed before the first frames run, so the component meets gravel with no entry for it.
    std::erase_if(list, [](const GroundSound& s) { return s.GroundType == GroundType::Gravel; });
    // The borrowed entry is whichever comes first. The comparisons below rely on that being
    // asphalt, the surface the car starts on.
    ASSERT_EQ(list.front().GroundType, GroundType::Asphalt);
    g.pg.Place({60.0f, 0.5f, 105.0f}, 0.0f); // on the road before the gravel patch
    ASSERT_TRUE(g.pg.AccelerateTo(8.0f));
    g.pg.control->Release();
    g.pg.Run(10.0f, [&] { return g.pg.position().z > 152.0f; });
    const auto& sounds = g.sfx->WheelSounds();
    // Checked before at(), which would throw for a missing surface.
    ASSERT_TRUE(sounds.count(GroundType::Gravel) && sounds.count(GroundType::Asphalt));
    GroundSound* gravel = sounds.at(GroundType::Gravel);
    GroundSound* asphalt = sounds.at(GroundType::Asphalt);
    EXPECT_NE(gravel, asphalt) << "both keep their own entry, so both loops are updated";
    EXPECT_EQ(gravel->IdleGroundClip, list.front().IdleGroundClip);
    ASSERT_TRUE(gravel->Source && asphalt->Source);
    EXPECT_NE(gravel->Source.get(), asphalt->Source.get());
    EXPECT_EQ(gravel->Source->gameObject(), g.sfx->WheelsEffectSourceRef->gameObject());
    EXPECT_TRUE(gravel->Source->isPlaying());
    EXPECT_TRUE(gravel->Source->loop) << "a new surface loops like the authored ones";
}

TEST(SedanSound, ThrottleLiftBlowsOffOnceAndNotAgainWithinASecond) {
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    g.pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    g.pg.control->values.Acceleration = 1.0f;
    // Ends only while no gear change is under way, so the turbo volume is read and the throttle
    // lifted with the car in gear.
    g.pg.Run(6.0f, [&] { return g.pg.car->CurrentTurbo() > 0.6f && !g.pg.car->InChangeGear(); });
    ASSERT_GT(g.pg.car->CurrentTurbo(), 0.6f);
    EXPECT_NEAR(g.sfx->TurboSource->volume, g.pg.car->CurrentTurbo() * g.sfx->MaxTurboVolume, 0.02f);
    g.pg.control->values.Acceleration = 0.0f;
    int blowOffs = 0;
    float volume = 0.0f;
    for (int i = 0; i < 20; ++i) { // 0.4 s
        g.pg.Step();
        if (int n = g.NewShots(g.sfx->TurboBlowOffClip)) {
            blowOffs += n;
            // Read in the same frame the shot is noticed, while it is expected to be the newest in
            // the list.
            volume = g.sfx->OtherEffectsSource->oneShots().back().volumeScale;
        }
    }
    EXPECT_EQ(blowOffs, 1);
    EXPECT_GT(volume, 0.2f);
    EXPECT_LE(volume, 0.5f);
    // Straight back on the throttle and off again: the cool-down holds.
    g.pg.control->values.Acceleration = 1.0f;
    g.pg.Step(10);
    g.pg.control->values.Acceleration = 0.0f;
    for (int i = 0; i < 10; ++i) {
        g.pg.Step();
        blowOffs += g.NewShots(g.sfx->TurboBlowOffClip);
    }
    // The 20 frames after the first lift, 10 on the throttle and 10 off it make 0.8 s, still
    // inside the one-second cool-down.
    EXPECT_EQ(blowOffs, 1);
}

TEST(SedanSound, BackFiresPopOnlyWhenTheEngineBackFires) {
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    g.pg.Step(10);
    // If a clip were listed twice, its shot would still count once, because its id is already seen
    // the second time.
    auto pops = [&] {
        int n = 0;
        for (const auto& clip : g.sfx->BackFireClips)
            n += g.NewShots(clip);
        return n;
    };
    g.seen.clear();
    g.pg.car->PlayBackfireWithProbability(0.0f);
    EXPECT_EQ(pops(), 0);
    std::set<const AudioClip*> heard;
    for (int i = 0; i < 30; ++i) {
        g.pg.car->PlayBackfireWithProbability(1.0f);
        EXPECT_EQ(pops(), 1);
        heard.insert(g.sfx->OtherEffectsSource->oneShots().back().clip.get());
        g.pg.Step();
    }
    // If the draw is even, 30 pops from just two clips all come out the same once in 2^29 runs, so
    // a chance failure is negligible.
    EXPECT_GE(heard.size(), 2u) << "the pop is drawn from the whole list";
}

TEST(SedanSound, BreakingLampsShatterOncePerTypeWithinHalfASecond) {
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    g.pg.Step(40);
    auto lamps = g.pg.car->GetComponentsInChildren<LightObject>(true);
    ASSERT_GE(lamps.size(), 3u);
    // A reference to the live list, so playbacks started by later kills show up in it.
    auto& points = g.audio->registry()->pointPlaybacks();
    // The types are forced so that the outcome doesn't depend on how the sedan's lamps are
    // authored.
    lamps[0]->SoundShardsType = GlassShardsType::Easy;
    lamps[1]->SoundShardsType = GlassShardsType::Easy;
    lamps[2]->SoundShardsType = GlassShardsType::Hard;
    lamps[0]->Kill();
    EXPECT_EQ(points.size(), 1u);
    EXPECT_EQ(points.back().playback.clip, g.sfx->EasyShardsClip);
    g.pg.Step(15); // 0.3 s
    lamps[1]->Kill();
    lamps[2]->Kill();
    int easy = 0, hard = 0;
    for (const auto& p : points)
        easy += p.playback.clip == g.sfx->EasyShardsClip, hard += p.playback.clip == g.sfx->HardShardsClip;
    // The one counted is the first lamp's playback, still listed after 0.3 s. The hard pane sounds
    // in spite of it because each type has its own cool-down.
    EXPECT_EQ(easy, 1) << "the second pane of the same type is within the cool-down";
    EXPECT_EQ(hard, 1);
}

TEST(SedanSound, WindBlowsForThePlayersCarOnly) {
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    g.pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    ASSERT_TRUE(g.pg.car->IsPlayerVehicle());
    ASSERT_TRUE(g.pg.AccelerateTo(30.0f));
    g.pg.Step();
    AudioSource* wind = g.sfx->SpeedWindSource.get();
    EXPECT_TRUE(wind->isPlaying());
    // Wind starts at 20 m/s and is full at 100. At 30 m/s, a is 0.125, which gives volume 0.125
    // and pitch 0.4 + 1.1 * 0.125 = 0.54.
    float a = (g.pg.car->CurrentSpeed() - 20.0f) / 80.0f;
    EXPECT_NEAR(wind->volume, a, 0.01f);
    EXPECT_NEAR(wind->pitch, 0.4f + 1.1f * a, 0.01f);
    g.pg.car->SetIsPlayerVehicle(false);
    // One frame barely changes the speed, so it is the player flag that silences the wind.
    g.pg.Step();
    EXPECT_FALSE(wind->isPlaying());
}

TEST(SedanSound, ImpactsAreHeardAtMostEveryTenthOfASecond) {
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    g.pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    g.pg.Step(30); // seen by the camera
    ASSERT_TRUE(g.pg.car->VehicleIsVisible());
    // A hand-made collision with just the closing speed set, passed straight to the car's event,
    // so the timing doesn't depend on real contacts.
    Collision hit;
    hit.relativeVelocity = {0.0f, 0.0f, -12.0f};
    // Counts the impact shots still listed, not the new ones, so the expected numbers are running
    // totals. rfind with position 0 tests for a name beginning with "impact".
    auto impacts = [&] {
        int n = 0;
        for (const auto& shot : g.sfx->OtherEffectsSource->oneShots())
            n += shot.clip->name().rfind("impact", 0) == 0;
        return n;
    };
    g.pg.car->CollisionAction.Invoke(g.pg.car, hit);
    EXPECT_EQ(impacts(), 1);
    EXPECT_NEAR(g.sfx->OtherEffectsSource->oneShots().back().volumeScale, 0.6f,
                1e-5f); // 12 m/s, open-ended: /20
    g.pg.Step(3);       // 0.06 s
    g.pg.car->CollisionAction.Invoke(g.pg.car, hit);
    EXPECT_EQ(impacts(), 1) << "0.06 s after the first";
    // This hit comes only 0.06 s after the refused one and is still heard, so a refused hit
    // doesn't restart the wait.
    g.pg.Step(3);
    g.pg.car->CollisionAction.Invoke(g.pg.car, hit);
    EXPECT_EQ(impacts(), 2) << "0.12 s after the first";
}

TEST(SedanSound, ACarWhoseSoundObjectIsDestroyedWhilePlayingGoesOnQuietly) {
    SoundGround g(false);
    ASSERT_TRUE(g.ok());
    g.pg.Place({0.0f, 0.5f, 10.0f}, 0.0f);
    ASSERT_TRUE(g.pg.AccelerateTo(10.0f));
    // Shows that something was sounding, which gives the zero after the destruction its meaning.
    EXPECT_GT(g.audio->voicedCount(), 0);
    // g.sfx is a plain pointer and must not be used from here on; later checks ask the car and the
    // audio system.
    Destroy(g.sfx->gameObject());
    g.pg.Step(2);
    EXPECT_EQ(g.audio->voicedCount(), 0) << "its sources went with it";
    // The car's events no longer reach the destroyed component.
    Collision hit;
    hit.relativeVelocity = {0.0f, 0.0f, -12.0f};
    // These calls take the routes by which the car reaches its sound: both collision events, the
    // back-fire and the engine stop. None may touch the destroyed component.
    g.pg.car->CollisionAction.Invoke(g.pg.car, hit);
    g.pg.car->CollisionStayAction.Invoke(g.pg.car, hit);
    g.pg.car->PlayBackfireWithProbability(1.0f);
    g.pg.car->StopEngine();
    g.pg.Step(10);
    EXPECT_EQ(g.pg.car->VehicleSFX(), nullptr);
    EXPECT_EQ(g.audio->voicedCount(), 0);
}

TEST(SedanSound, SoundWithoutItsVehicleSaysSoAndStandsDown) {
    Engine engine;
    engine.AddSystem(std::make_unique<AudioSystem>(nullptr));
    LogCapture log;
    GameObject* lone = engine.activeScene().CreateGameObject("LoneSound");
    auto* sfx = lone->AddComponent<VehicleSFX>();
    GameObject* cart = engine.activeScene().CreateGameObject("Cart");
    // A plain VehicleController satisfies VehicleSFX but not CarSFX, which needs a CarController,
    // so the child must fail although it has a vehicle above it.
    cart->AddComponent<VehicleController>();
    GameObject* child = engine.activeScene().CreateGameObject("CartSound", cart->transform());
    auto* carSfx = child->AddComponent<CarSFX>();
    // The parent is looked for when the components start, during this first frame.
    engine.Step(0.02f);
    EXPECT_TRUE(log.Contains("[LoneSound] VehicleSFX without VehicleController in parent", LogLevel::Error));
    EXPECT_TRUE(log.Contains("[CartSound] CarSFX without CarController in parent", LogLevel::Error));
    EXPECT_FALSE(sfx->enabled());
    EXPECT_FALSE(carSfx->enabled());
}

} // namespace
} // namespace crumple::test
