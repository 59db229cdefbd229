#pragma once
// Measuring recorded sound in tests: a radix-2 FFT, the strongest frequency in a band, RMS in dBFS.
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace crumple::test {

inline void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        double ang = -2.0 * M_PI / static_cast<double>(len);
        std::complex<double> wl(std::cos(ang), std::sin(ang));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1.0);
            for (size_t k = 0; k < len / 2; ++k) {
                auto u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                w *= wl;
            }
        }
    }
}

// Magnitudes of a Hann-windowed block of `size` (a power of two) mono samples starting at `from`.
inline std::vector<double> MagnitudeSpectrum(const std::vector<float>& mono, size_t from, size_t size) {
    std::vector<std::complex<double>> a(size);
    for (size_t i = 0; i < size; ++i) {
        double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(size - 1));
        a[i] = from + i < mono.size() ? mono[from + i] * w : 0.0;
    }
    Fft(a);
    std::vector<double> mag(size / 2);
    for (size_t i = 0; i < mag.size(); ++i)
        mag[i] = std::abs(a[i]);
    return mag;
}

// The frequency (Hz) of the strongest bin between `low` and `high`, refined by a parabola through it and
// its neighbours.
inline double PeakFrequency(const std::vector<double>& mag, double rate, size_t size, double low,
                            double high) {
    size_t a = std::max<size_t>(1, static_cast<size_t>(low * size / rate));
    size_t b = std::min(mag.size() - 2, static_cast<size_t>(high * size / rate));
    size_t best = a;
    for (size_t i = a; i <= b; ++i)
        if (mag[i] > mag[best]) best = i;
    double l = mag[best - 1], c = mag[best], r = mag[best + 1];
    double shift = (l - 2 * c + r) != 0.0 ? 0.5 * (l - r) / (l - 2 * c + r) : 0.0;
    return (static_cast<double>(best) + shift) * rate / static_cast<double>(size);
}

// The fundamental (Hz) of the strongest harmonic series with its first partial between `low` and `high`:
// each candidate scores the sum of its first `harmonics` partials weighted 1/k, so a lone loud tone (a thump,
// a pop) does not pass for the pitch of a harmonic sound. Refined like PeakFrequency.
inline double HarmonicPitch(const std::vector<double>& mag, double rate, size_t size, double low, double high,
                            int harmonics = 5) {
    auto at = [&](double bin) {
        size_t i = static_cast<size_t>(bin + 0.5);
        if (i + 1 >= mag.size()) return 0.0;
        return std::max({mag[i - 1], mag[i], mag[i + 1]});
    };
    size_t a = std::max<size_t>(2, static_cast<size_t>(low * size / rate));
    size_t b = std::min(mag.size() - 2, static_cast<size_t>(high * size / rate));
    size_t best = a;
    double bestScore = -1.0;
    for (size_t f = a; f <= b; ++f) {
        double score = 0.0;
        for (int k = 1; k <= harmonics; ++k)
            score +=
                at(static_cast<double>(f) * k) / k; // 1/k: half the pitch must not win on shared partials
        if (score > bestScore) bestScore = score, best = f;
    }
    double l = mag[best - 1], c = mag[best], r = mag[best + 1];
    double shift = (l - 2 * c + r) != 0.0 ? std::clamp(0.5 * (l - r) / (l - 2 * c + r), -0.5, 0.5) : 0.0;
    return (static_cast<double>(best) + shift) * rate / static_cast<double>(size);
}

inline double RmsDbfs(const std::vector<float>& s, size_t from = 0, size_t to = ~size_t(0)) {
    to = std::min(to, s.size());
    if (to <= from) return -200.0;
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(s[i]) * s[i];
    double rms = std::sqrt(sum / static_cast<double>(to - from));
    return rms > 0.0 ? 20.0 * std::log10(rms) : -200.0;
}

inline double Correlation(const std::vector<double>& x, const std::vector<double>& y) {
    size_t n = std::min(x.size(), y.size());
    if (n < 2) return 0.0;
    double mx = 0, my = 0;
    for (size_t i = 0; i < n; ++i)
        mx += x[i], my += y[i];
    mx /= n, my /= n;
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < n; ++i)
        sxy += (x[i] - mx) * (y[i] - my), sxx += (x[i] - mx) * (x[i] - mx), syy += (y[i] - my) * (y[i] - my);
    return sxx > 0 && syy > 0 ? sxy / std::sqrt(sxx * syy) : 0.0;
}

// Left+right halves of interleaved stereo.
inline std::vector<float> Mono(const std::vector<float>& stereo) {
    std::vector<float> m(stereo.size() / 2);
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
    return m;
}

} // namespace crumple::test
