// What OpenAL Soft's loopback device renders from the mixer's voices, measured: pitch, panning, loop
// seams and repeatability.
#include "engine/audio/OpenAlBackend.h"
#include "tests/engine/audio/AudioFixture.h"
#include "tests/support/Spectrum.h"
#include <gtest/gtest.h>

namespace crumple::test {
namespace {

// Held as a double so that the seconds-to-samples products below lose no precision before they are
// cast to a sample index.
constexpr double kRate = OpenAlBackend::kLoopbackRate;

// An audio fixture on the loopback device, collecting everything it renders.
struct Recording {
    // Left and right interleaved, so n rendered frames add 2n floats. Declared before the fixture,
    // it is destroyed after it, and the backend's callback can still append while the fixture
    // shuts down.
    std::vector<float> stereo;
    std::unique_ptr<AudioFixture> fixture;
    Recording() {
        std::string error;
        // The callback keeps `this`, so a Recording has to stay where it was built; moving one
        // would leave the callback writing to the old object.
        auto backend = OpenAlBackend::OpenLoopback(
            [this](const float* f, long n) { stereo.insert(stereo.end(), f, f + 2 * n); }, error);
        // ASSERT macros cannot return from a constructor, so a failed open is recorded here and
        // leaves the fixture null. Tests must check ok() before they touch it.
        if (!backend) ADD_FAILURE() << error;
        fixture = backend ? std::make_unique<AudioFixture>(std::move(backend)) : nullptr;
    }
    bool ok() const { return fixture != nullptr; }
    std::vector<float> mono() const { return Mono(stereo); }
};

TEST(AudioLoopback, PitchScalesTheFrequencyHeard) {
    for (float pitch : {1.0f, 1.5f, 0.5f}) {
        Recording r;
        ASSERT_TRUE(r.ok());
        AudioSource* s = r.fixture->Source({}, SineClip(441.0f, 1.0f));
        s->pitch = pitch;
        s->Play();
        r.fixture->Step(30);
        auto mono = r.mono();
        ASSERT_GE(mono.size(), 16384u);
        auto mag = MagnitudeSpectrum(mono, 4096, 8192);
        // Pitch 1.5 should move the peak to 661.5 Hz and 0.5 to 220.5 Hz.
        EXPECT_NEAR(PeakFrequency(mag, kRate, 8192, 50, 4000), 441.0 * pitch, 3.0) << "pitch " << pitch;
    }
}

TEST(AudioLoopback, FramesRenderTheirDurationAndARunRepeatsExactly) {
    std::vector<float> first;
    for (int run = 0; run < 2; ++run) {
        // Built anew for each run, so the second starts with a new fixture and no state from the
        // first.
        Recording r;
        ASSERT_TRUE(r.ok());
        AudioSource* s = r.fixture->Source({3.0f, 0.0f, 4.0f}, SineClip(300.0f, 0.5f));
        s->spatialBlend = 1.0f;
        s->Play();
        s->PlayOneShot(SineClip(1200.0f, 0.1f));
        r.fixture->Step(60, 1.0f / 60.0f);
        EXPECT_NEAR(static_cast<double>(r.stereo.size() / 2), kRate, 1.0) << "one second of frames";
        if (run == 0)
            first = r.stereo;
        else
            EXPECT_TRUE(first == r.stereo) << "the same frames render the same samples";
    }
}

TEST(AudioLoopback, A3DSourceOnTheRightIsLouderOnTheRight) {
    Recording r;
    ASSERT_TRUE(r.ok());
    AudioSource* s = r.fixture->Source({5.0f, 0.0f, 0.0f}, SineClip(500.0f, 1.0f));
    s->spatialBlend = 1.0f;
    s->Play();
    r.fixture->Step(20);
    double left = 0, right = 0;
    // Sums squares per channel: 4 times the energy is twice the amplitude. A silent recording
    // gives 0 > 0 and fails.
    for (size_t i = 0; i + 1 < r.stereo.size(); i += 2)
        left += r.stereo[i] * r.stereo[i], right += r.stereo[i + 1] * r.stereo[i + 1];
    EXPECT_GT(right, 4.0 * left);
}

// The largest sample-to-sample step of a stretch of `samples` (one channel).
float LargestStep(const std::vector<float>& s, size_t from, size_t to) {
    float m = 0.0f;
    // Starts one past `from` so that s[i - 1] stays in the range. A range with fewer than two
    // samples gives 0.
    for (size_t i = from + 1; i < to && i < s.size(); ++i)
        m = std::max(m, std::fabs(s[i] - s[i - 1]));
    return m;
}

TEST(AudioLoopback, LoopSeamsDoNotClick) {
    const char* loops[] = {"engine_low",
                           "engine_medium",
                           "engine_high",
                           "tyre_roll_asphalt",
                           "tyre_skid_asphalt",
                           "tyre_roll_gravel",
                           "tyre_skid_gravel",
                           "tyre_roll_dirt",
                           "tyre_skid_dirt",
                           "tyre_roll_sand",
                           "tyre_skid_sand",
                           "scrape",
                           "turbo_whistle",
                           "boost",
                           "wind"};
    for (const char* name : loops) {
        std::string error;
        auto clip =
            AudioClip::LoadFromFile(std::string(CRUMPLE_SOURCE_DIR "/assets/clips/") + name + ".flac", error);
        ASSERT_NE(clip, nullptr) << error;
        const auto& s = clip->samples();
        // When the clip loops, its last sample is followed by its first, so this is the jump heard
        // at the seam.
        float seam = std::fabs(s.front() - s.back());
        EXPECT_LE(seam, LargestStep(s, 0, s.size())) << name << ": the step from its end to its start";
    }
    // Played round three times, the recording steps no further at the seams than anywhere else.
    std::string error;
    auto clip = AudioClip::LoadFromFile(CRUMPLE_SOURCE_DIR "/assets/clips/engine_medium.flac", error);
    ASSERT_NE(clip, nullptr);
    Recording r;
    ASSERT_TRUE(r.ok());
    r.fixture->Source({}, clip)->Play();
    // 192 steps, or 3.2 s at 60 per second, which reach the third seam if the clip lasts no longer
    // than about 1.06 s.
    r.fixture->Step(int(3.2 * 60));
    auto mono = r.mono();
    size_t window = static_cast<size_t>(0.005 * kRate);
    for (int k = 1; k <= 3; ++k) {
        size_t seam = static_cast<size_t>(k * clip->length() * kRate);
        float atSeam = LargestStep(mono, seam - window, seam + window);
        // The reference is the 0.4 s before the seam, ending where the seam's own window begins.
        // The indices are unsigned, so the first seam must lie at least 0.4 s into the recording.
        float elsewhere = LargestStep(mono, seam - static_cast<size_t>(0.4 * kRate), seam - window);
        EXPECT_LE(atSeam, elsewhere) << "seam " << k;
    }
}

} // namespace
} // namespace crumple::test
