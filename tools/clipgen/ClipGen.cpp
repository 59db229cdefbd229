// Makes the game's sound clips from a seed: engine loops at three rev bands, tyre roll and skid per
// surface, suspension knocks, impacts and scrapes, glass, turbo, blow-off, boost, back-fire, wind and the
// engine's start and stop, and the race countdown's tones. `crumple-clipgen --out assets/clips` writes them
// as 16-bit mono FLAC;
// `--check assets/clips` regenerates them in memory and fails when a file differs from its recipe.
#include "tools/clipgen/Synth.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sndfile.h>
#include <string>
#include <vector>

namespace crumple::clipgen {
namespace {

constexpr std::uint32_t kDefaultSeed = 14;
constexpr float kLoopPeak = 0.8f;
constexpr float kShotPeak = 0.95f;
constexpr int kSeamFrames = 2205; // 0.1 s cross-fade at a noise loop's seam

// Short decaying partials at random times, summed circularly into a loop (so it has no seam) or into a
// one-shot. `low`/`high` bound their frequencies.
void Crackle(Signal& into, Noise& n, float perSecond, float low, float high, float gain, bool wrap,
             float decayMin = 0.002f, float decayMax = 0.006f) {
    int frames = static_cast<int>(into.size());
    int count = static_cast<int>(perSecond * frames / kRate);
    for (int c = 0; c < count; ++c) {
        int at = static_cast<int>(n.Uniform() * frames);
        float hz = low + (high - low) * n.Uniform();
        float decay = decayMin + (decayMax - decayMin) * n.Uniform();
        float amp = gain * (0.3f + 0.7f * n.Uniform());
        int length = Frames(decay * 6.0f);
        for (int i = 0; i < length; ++i) {
            int j = at + i;
            if (j >= frames) {
                if (!wrap) break;
                j -= frames;
            }
            float t = static_cast<float>(i) / kRate;
            into[j] += amp * Decay(t, decay, 0.0003f) * std::sin(2.0f * kPi * hz * t);
        }
    }
}

// A noise bed of `seconds` that loops without a seam.
template <typename... Filters> Signal NoiseLoop(Noise& n, float seconds, Filters... filters) {
    int frames = Frames(seconds);
    Signal longer = FilteredNoise(n, frames + kSeamFrames, filters...);
    return Seamless(longer, frames, kSeamFrames);
}

// Engine loop: the harmonics of the firing frequency `firingHz` (an even whole number, so every partial,
// the half-order one too, completes whole cycles in the one-second loop), a rasp of combustion noise
// pulsed at the firing rate, and intake roar. The three rev bands share the firing frequency (the car plays
// them at one pitch) and differ in timbre: `brightness` lifts the upper harmonics and the rasp and thins
// the half-order rumble.
Signal EngineLoop(Noise& n, float firingHz, float brightness) {
    const float seconds = 1.0f;
    int frames = Frames(seconds);
    Signal out(frames, 0.0f);
    std::vector<float> phase, amp;
    for (int k = 1; k * firingHz < 5000.0f; ++k) {
        float a = std::pow(static_cast<float>(k), -1.1f + 0.5f * brightness) * (k % 2 == 0 ? 1.0f : 0.75f);
        amp.push_back(k == 1 ? 1.0f : a * (0.7f + 0.3f * n.Uniform()));
        phase.push_back(2.0f * kPi * n.Uniform());
    }
    Signal rasp = NoiseLoop(n, seconds, Biquad::BandPass(900.0f + 900.0f * brightness, 0.8f));
    Signal roar = NoiseLoop(n, seconds, Biquad::LowPass(350.0f), Biquad::LowPass(350.0f));
    float halfPhase = 2.0f * kPi * n.Uniform();
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / kRate;
        float s = 0.0f;
        for (size_t k = 0; k < amp.size(); ++k)
            s += amp[k] * std::sin(2.0f * kPi * firingHz * static_cast<float>(k + 1) * t + phase[k]);
        // Uneven cylinders: a weak component at half the firing rate.
        s += (0.25f - 0.18f * brightness) * std::sin(kPi * firingHz * t + halfPhase);
        float pulse = std::pow(0.5f + 0.5f * std::cos(2.0f * kPi * firingHz * t), 4.0f);
        out[i] = s + rasp[i] * pulse * (1.5f + 2.0f * brightness) + roar[i] * 0.8f;
    }
    Scale(out, kLoopPeak);
    return out;
}

// Tyre squeal: a tone wandering around `hz` with two of its harmonics, over a little hiss. The wander
// uses whole cycles per loop, so the phase comes back to its start.
Signal Squeal(Noise& n, float hz, float seconds) {
    int frames = Frames(seconds);
    Signal out = NoiseLoop(n, seconds, Biquad::BandPass(2200.0f, 1.0f));
    for (float& v : out)
        v *= 0.25f;
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / frames; // 0..1 over the loop
        float f = hz + 45.0f * std::sin(2.0f * kPi * 3.0f * t) + 20.0f * std::sin(2.0f * kPi * 7.0f * t);
        float am = 0.8f + 0.2f * std::sin(2.0f * kPi * 5.0f * t);
        float p = static_cast<float>(phase);
        out[i] += am * (std::sin(p) + 0.35f * std::sin(2.0f * p) + 0.15f * std::sin(3.0f * p));
        phase += 2.0 * kPi * f / kRate;
    }
    Scale(out, kLoopPeak);
    return out;
}

Signal TyreRoll(Noise& n, float rumbleHz, float hissHz, float hiss, float cracklePerSecond,
                float crackleGain) {
    const float seconds = 1.0f;
    Signal out = NoiseLoop(n, seconds, Biquad::LowPass(rumbleHz), Biquad::LowPass(rumbleHz));
    Signal h = NoiseLoop(n, seconds, Biquad::BandPass(hissHz, 0.7f));
    Mix(out, h, hiss);
    Crackle(out, n, cracklePerSecond, 900.0f, 4000.0f, crackleGain, true);
    Scale(out, kLoopPeak);
    return out;
}

Signal Skid(Noise& n, float bedHz, float q, float cracklePerSecond, float crackleGain, float swoosh) {
    const float seconds = 1.0f;
    Signal out = NoiseLoop(n, seconds, Biquad::BandPass(bedHz, q), Biquad::LowPass(bedHz * 3.0f));
    int frames = static_cast<int>(out.size());
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / frames;
        out[i] *= 1.0f - swoosh + swoosh * (0.5f + 0.5f * std::sin(2.0f * kPi * 4.0f * t));
    }
    Crackle(out, n, cracklePerSecond, 600.0f, 3500.0f, crackleGain, true);
    Scale(out, kLoopPeak);
    return out;
}

// A thump: a damped low sine with a short click on top.
Signal Knock(Noise& n, float hz, float decay, float click, float rattle) {
    Signal out(Frames(0.4f), 0.0f);
    Biquad bp = Biquad::BandPass(1500.0f, 0.8f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        out[i] = std::sin(2.0f * kPi * hz * t * (1.0f - 0.3f * t)) * Decay(t, decay, 0.001f) +
                 click * bp(n.White()) * Decay(t, 0.006f, 0.0003f);
    }
    if (rattle > 0.0f) {
        Signal r(Frames(0.25f), 0.0f);
        Crackle(r, n, 40.0f, 700.0f, 2500.0f, rattle, false, 0.004f, 0.01f);
        Mix(out, r, 1.0f, Frames(0.03f));
    }
    Scale(out, kShotPeak);
    return out;
}

// Metal panel partials (inharmonic), each with its own ring time.
void Ring(Signal& out, Noise& n, const std::vector<float>& partials, float decay, float gain) {
    for (float hz : partials) {
        float d = decay * (0.6f + 0.8f * n.Uniform());
        float ph = 2.0f * kPi * n.Uniform();
        for (size_t i = 0; i < out.size(); ++i) {
            float t = static_cast<float>(i) / kRate;
            out[i] += gain * Decay(t, d, 0.0005f) * std::sin(2.0f * kPi * hz * t + ph);
        }
    }
}

Signal SoftImpact(Noise& n) {
    Signal out(Frames(0.6f), 0.0f);
    Biquad lp = Biquad::LowPass(900.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        out[i] = std::sin(2.0f * kPi * 75.0f * t) * Decay(t, 0.12f, 0.002f) +
                 0.8f * lp(n.White()) * Decay(t, 0.07f);
    }
    Ring(out, n, {310.0f, 780.0f}, 0.12f, 0.15f);
    Scale(out, kShotPeak);
    return out;
}

Signal HardImpact(Noise& n) {
    Signal out(Frames(1.1f), 0.0f);
    Biquad hp = Biquad::HighPass(200.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        out[i] = 1.2f * hp(n.White()) * Decay(t, 0.18f, 0.0005f) +
                 std::sin(2.0f * kPi * 58.0f * t) * Decay(t, 0.15f, 0.001f);
    }
    // Bent sheet metal rings briefly; a long ring would sound like a bell.
    Ring(out, n, {420.0f, 690.0f, 1130.0f, 1480.0f, 1870.0f, 2630.0f, 3310.0f, 4150.0f}, 0.1f, 0.2f);
    Signal debris(Frames(0.9f), 0.0f);
    Crackle(debris, n, 60.0f, 1500.0f, 6000.0f, 0.5f, false, 0.003f, 0.015f);
    for (size_t i = 0; i < debris.size(); ++i)
        debris[i] *= std::exp(-static_cast<float>(i) / kRate / 0.3f);
    Mix(out, debris, 1.0f, Frames(0.05f));
    Scale(out, kShotPeak);
    return out;
}

// Metal dragged on road or wall: resonant noise, roughened by grit.
Signal Scrape(Noise& n) {
    const float seconds = 1.0f;
    Signal out = NoiseLoop(n, seconds, Biquad::BandPass(2500.0f, 3.0f));
    Signal high = NoiseLoop(n, seconds, Biquad::BandPass(4200.0f, 4.0f));
    Signal grit = NoiseLoop(n, seconds, Biquad::LowPass(25.0f), Biquad::LowPass(25.0f));
    Scale(grit, 1.0f);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (out[i] + 0.6f * high[i]) * (0.6f + 0.4f * grit[i]);
    Crackle(out, n, 400.0f, 1500.0f, 5000.0f, 0.08f, true);
    Scale(out, kLoopPeak);
    return out;
}

// Breaking glass: a crack, then shards ringing high, thinning out.
Signal Glass(Noise& n, int shards, float spread) {
    Signal out(Frames(spread + 0.3f), 0.0f);
    Biquad hp = Biquad::HighPass(3000.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        out[i] = hp(n.White()) * Decay(t, 0.04f, 0.0003f);
    }
    for (int s = 0; s < shards; ++s) {
        float when = -spread / 3.0f * std::log(1.0f - 0.95f * n.Uniform()); // early ones crowd
        int at = Frames(std::min(when, spread));
        float gain = 0.25f + 0.5f * n.Uniform();
        float decay = 0.01f + 0.03f * n.Uniform();
        float f1 = 3000.0f + 6000.0f * n.Uniform(), f2 = f1 * (1.41f + 0.3f * n.Uniform());
        for (int i = 0; i < Frames(decay * 6.0f) && at + i < static_cast<int>(out.size()); ++i) {
            float t = static_cast<float>(i) / kRate;
            float env = Decay(t, decay, 0.0002f);
            out[at + i] += gain * env *
                           (std::sin(2.0f * kPi * std::min(f1, 10000.0f) * t) +
                            0.5f * std::sin(2.0f * kPi * std::min(f2, 10500.0f) * t));
        }
    }
    Scale(out, kShotPeak);
    return out;
}

Signal TurboWhistle(Noise& n) {
    const float seconds = 1.0f;
    Signal out = NoiseLoop(n, seconds, Biquad::BandPass(3000.0f, 2.0f));
    for (float& v : out)
        v *= 0.3f;
    int frames = static_cast<int>(out.size());
    double phase = 0.0;
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / frames;
        float f = 2800.0f + 15.0f * std::sin(2.0f * kPi * 6.0f * t);
        float p = static_cast<float>(phase);
        out[i] += std::sin(p) + 0.3f * std::sin(2.0f * p);
        phase += 2.0 * kPi * f / kRate;
    }
    Scale(out, kLoopPeak);
    return out;
}

// The dump valve venting: a hiss that flutters as it dies.
Signal BlowOff(Noise& n) {
    Signal out(Frames(0.6f), 0.0f);
    Biquad hp = Biquad::HighPass(1200.0f), bp = Biquad::BandPass(3500.0f, 1.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float flutter =
            1.0f - 0.5f * (0.5f + 0.5f * std::sin(2.0f * kPi * 28.0f * t)) * std::min(1.0f, t / 0.1f);
        float x = n.White();
        out[i] = (0.6f * hp(x) + bp(x)) * Decay(t, 0.16f, 0.01f) * flutter;
    }
    Scale(out, kShotPeak);
    return out;
}

Signal Boost(Noise& n) {
    const float seconds = 1.0f;
    Signal out = NoiseLoop(n, seconds, Biquad::BandPass(900.0f, 0.6f));
    Mix(out, NoiseLoop(n, seconds, Biquad::HighPass(4000.0f)), 0.3f);
    Mix(out, NoiseLoop(n, seconds, Biquad::LowPass(120.0f), Biquad::LowPass(120.0f)), 2.0f);
    Scale(out, kLoopPeak);
    return out;
}

// An exhaust pop: a sharp crack and a short boom.
Signal BackFire(Noise& n, float boomHz) {
    Signal out(Frames(0.3f), 0.0f);
    Biquad lp = Biquad::LowPass(1500.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        out[i] = n.White() * Decay(t, 0.003f, 0.0001f) +
                 std::sin(2.0f * kPi * boomHz * t) * Decay(t, 0.06f, 0.001f) +
                 0.7f * lp(n.White()) * Decay(t, 0.04f, 0.0005f);
    }
    Scale(out, kShotPeak);
    return out;
}

// Wind rush: broad noise with slow gusts (whole cycles per loop).
Signal Wind(Noise& n) {
    const float seconds = 2.0f;
    Signal out = NoiseLoop(n, seconds, Biquad::BandPass(600.0f, 0.5f));
    Signal whistle = NoiseLoop(n, seconds, Biquad::BandPass(1500.0f, 1.0f));
    int frames = static_cast<int>(out.size());
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / frames;
        float gust = 0.75f + 0.15f * std::sin(2.0f * kPi * t) + 0.1f * std::sin(2.0f * kPi * 3.0f * t + 1.0f);
        out[i] = (out[i] + 0.4f * whistle[i]) * gust;
    }
    Scale(out, kLoopPeak);
    return out;
}

// Engine tone with a changing firing rate (start and stop clips).
void Sweep(Signal& out, int from, int to, float hzFrom, float hzTo, float ampFrom, float ampTo) {
    double phase = 0.0;
    for (int i = from; i < to && i < static_cast<int>(out.size()); ++i) {
        float u = static_cast<float>(i - from) / std::max(1, to - from);
        float hz = hzFrom + (hzTo - hzFrom) * u;
        float p = static_cast<float>(phase);
        float s =
            std::sin(p) + 0.6f * std::sin(2.0f * p) + 0.35f * std::sin(3.0f * p) + 0.2f * std::sin(4.0f * p);
        out[i] += (ampFrom + (ampTo - ampFrom) * u) * s;
        phase += 2.0 * kPi * hz / kRate;
    }
}

Signal EngineStart(Noise& n) {
    Signal out(Frames(1.2f), 0.0f);
    int crank = Frames(0.7f);
    Biquad bp = Biquad::BandPass(400.0f, 1.5f);
    for (int i = 0; i < crank; ++i) {
        float t = static_cast<float>(i) / kRate;
        float stroke = std::pow(0.5f + 0.5f * std::sin(2.0f * kPi * 9.0f * t), 3.0f); // compression strokes
        out[i] = (0.5f * std::sin(2.0f * kPi * 180.0f * t) + 0.3f * std::sin(2.0f * kPi * 360.0f * t) +
                  0.6f * bp(n.White())) *
                 (0.3f + 0.7f * stroke) * 0.6f;
    }
    Sweep(out, crank, static_cast<int>(out.size()), 25.0f, 55.0f, 1.0f, 0.0f); // catching, settling to idle
    Scale(out, kShotPeak);
    return out;
}

Signal EngineStop(Noise& n) {
    Signal out(Frames(0.8f), 0.0f);
    Sweep(out, 0, Frames(0.65f), 45.0f, 10.0f, 1.0f, 0.0f); // from idle down to a standstill
    Signal clunk = Knock(n, 60.0f, 0.05f, 0.5f, 0.0f);
    Mix(out, clunk, 0.4f, Frames(0.6f));
    Scale(out, kShotPeak);
    return out;
}

// The start lights' tone: a clean note with a touch of its octave, struck and fading over `seconds`.
Signal Beep(float hz, float seconds) {
    Signal out(Frames(seconds), 0.0f);
    for (int i = 0; i < static_cast<int>(out.size()); ++i) {
        float t = static_cast<float>(i) / kRate;
        float s = std::sin(2.0f * kPi * hz * t) + 0.25f * std::sin(4.0f * kPi * hz * t);
        out[i] = s * Decay(t, seconds * 0.45f, 0.004f);
    }
    Scale(out, kShotPeak);
    return out;
}

// A police siren's wail: a horn-like tone rising and falling over `cycle` seconds, two cycles a loop. The
// phase is the closed-form integral of the swept pitch, so the loop joins without a click.
Signal Siren(Noise&) {
    const float seconds = 4.0f, cycle = 2.0f, centreHz = 950.0f, swingHz = 330.0f;
    Signal out(Frames(seconds), 0.0f);
    for (int i = 0; i < static_cast<int>(out.size()); ++i) {
        double t = static_cast<double>(i) / kRate;
        double cycles = centreHz * t - swingHz * cycle / (2.0 * kPi) * std::cos(2.0 * kPi * t / cycle);
        float p = static_cast<float>(2.0 * kPi * (cycles - std::floor(cycles)));
        out[i] =
            std::sin(p) + 0.45f * std::sin(2.0f * p) + 0.25f * std::sin(3.0f * p) + 0.1f * std::sin(5.0f * p);
    }
    Scale(out, kLoopPeak);
    return out;
}

struct Recipe {
    const char* name;
    std::function<Signal(Noise&)> make;
};

std::vector<Recipe> Recipes() {
    // 144 Hz firing: played at the sedan's engine pitches 0.3 .. 1.6 it spans 43 .. 230 Hz, a four-cylinder's
    // firing rate from idle to the red line.
    return {
        {"engine_low", [](Noise& n) { return EngineLoop(n, 144.0f, 0.0f); }},
        {"engine_medium", [](Noise& n) { return EngineLoop(n, 144.0f, 0.45f); }},
        {"engine_high", [](Noise& n) { return EngineLoop(n, 144.0f, 0.9f); }},
        {"engine_start", EngineStart},
        {"engine_stop", EngineStop},
        {"tyre_roll_asphalt", [](Noise& n) { return TyreRoll(n, 500.0f, 1800.0f, 0.15f, 0.0f, 0.0f); }},
        {"tyre_skid_asphalt", [](Noise& n) { return Squeal(n, 950.0f, 1.0f); }},
        {"tyre_roll_gravel", [](Noise& n) { return TyreRoll(n, 300.0f, 2500.0f, 0.2f, 300.0f, 0.35f); }},
        {"tyre_skid_gravel", [](Noise& n) { return Skid(n, 900.0f, 0.6f, 1200.0f, 0.5f, 0.2f); }},
        {"tyre_roll_dirt", [](Noise& n) { return TyreRoll(n, 220.0f, 900.0f, 0.2f, 60.0f, 0.3f); }},
        {"tyre_skid_dirt", [](Noise& n) { return Skid(n, 500.0f, 0.7f, 300.0f, 0.4f, 0.3f); }},
        {"tyre_roll_sand", [](Noise& n) { return TyreRoll(n, 200.0f, 2500.0f, 0.6f, 0.0f, 0.0f); }},
        {"tyre_skid_sand", [](Noise& n) { return Skid(n, 1800.0f, 0.5f, 0.0f, 0.0f, 0.5f); }},
        {"suspension_low", [](Noise& n) { return Knock(n, 90.0f, 0.06f, 0.3f, 0.0f); }},
        {"suspension_medium", [](Noise& n) { return Knock(n, 70.0f, 0.09f, 0.5f, 0.2f); }},
        {"suspension_high", [](Noise& n) { return Knock(n, 55.0f, 0.12f, 0.8f, 0.5f); }},
        {"impact_soft", SoftImpact},
        {"impact_hard", HardImpact},
        {"scrape", Scrape},
        {"glass_easy", [](Noise& n) { return Glass(n, 15, 0.4f); }},
        {"glass_medium", [](Noise& n) { return Glass(n, 30, 0.6f); }},
        {"glass_hard", [](Noise& n) { return Glass(n, 55, 0.8f); }},
        {"turbo_whistle", TurboWhistle},
        {"turbo_blowoff", BlowOff},
        {"boost", Boost},
        {"backfire_1", [](Noise& n) { return BackFire(n, 55.0f); }},
        {"backfire_2", [](Noise& n) { return BackFire(n, 70.0f); }},
        {"backfire_3", [](Noise& n) { return BackFire(n, 48.0f); }},
        {"wind", Wind},
        // A race's countdown: three low tones, a higher and longer one on "go".
        {"countdown_beep", [](Noise&) { return Beep(660.0f, 0.25f); }},
        {"countdown_go", [](Noise&) { return Beep(1320.0f, 0.6f); }},
        {"siren", Siren},
    };
}

std::vector<short> Quantise(const Signal& s) {
    std::vector<short> pcm(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        pcm[i] = static_cast<short>(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767.0f));
    return pcm;
}

bool Write(const std::string& path, const std::vector<short>& pcm) {
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) return false;
    bool ok = sf_write_short(f, pcm.data(), static_cast<sf_count_t>(pcm.size())) ==
              static_cast<sf_count_t>(pcm.size());
    sf_close(f);
    return ok;
}

// The same length and every sample within kCheckTolerance: optimisation levels may round the filters' last
// bit differently, while a changed recipe moves samples by far more.
constexpr int kCheckTolerance = 2; // 16-bit steps

bool Matches(const std::string& path, const std::vector<short>& pcm, int& worst) {
    SF_INFO info{};
    worst = 0;
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (!f) return false;
    std::vector<short> have(static_cast<size_t>(info.frames) * info.channels);
    sf_read_short(f, have.data(), static_cast<sf_count_t>(have.size()));
    sf_close(f);
    if (info.channels != 1 || info.samplerate != kRate || have.size() != pcm.size()) return false;
    for (size_t i = 0; i < pcm.size(); ++i)
        worst = std::max(worst, std::abs(have[i] - pcm[i]));
    return worst <= kCheckTolerance;
}

} // namespace
} // namespace crumple::clipgen

int main(int argc, char** argv) {
    using namespace crumple::clipgen;
    std::string out, check;
    std::uint32_t seed = kDefaultSeed;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--out"))
            out = argv[i + 1];
        else if (!std::strcmp(argv[i], "--check"))
            check = argv[i + 1];
        else if (!std::strcmp(argv[i], "--seed"))
            seed = static_cast<std::uint32_t>(std::stoul(argv[i + 1]));
    }
    if (out.empty() == check.empty()) {
        std::fprintf(stderr, "usage: crumple-clipgen (--out DIR | --check DIR) [--seed N]\n");
        return 2;
    }
    int failures = 0;
    std::uint32_t index = 0;
    for (const Recipe& r : Recipes()) {
        Noise noise(seed * 2654435761u + (++index) * 40503u);
        std::vector<short> pcm = Quantise(r.make(noise));
        std::string path = (out.empty() ? check : out) + "/" + r.name + ".flac";
        int worst = 0;
        bool ok = out.empty() ? Matches(path, pcm, worst) : Write(path, pcm);
        if (!ok && out.empty())
            std::fprintf(stderr, "clipgen: %s differs from its recipe (by up to %d steps)\n", path.c_str(),
                         worst);
        if (!ok && !out.empty()) std::fprintf(stderr, "clipgen: %s not written\n", path.c_str());
        failures += !ok;
    }
    return failures ? 1 : 0;
}
