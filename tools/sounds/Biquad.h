/*
 * Filters a signal one sample at a time. Set turns a type, frequency and q into normalised
 * coefficients, and Process applies them to the new input and the last two inputs and outputs. Set
 * leaves that history alone, so the frequency can be changed between samples without restarting
 * the filter.
 */
#pragma once
// Second-order filter after the well-known audio-EQ cookbook formulas.
#include <algorithm>
#include <cmath>

namespace sounds {

enum class FilterType { None, Lowpass, Highpass, Bandpass, HighShelf };

class Biquad {
public:
    // `gainDb` only shapes a shelf. Frequencies are kept inside 10 Hz .. 0.45 of the rate.
    void Set(FilterType type, double freq, double q, int rate, double gainDb = 0.0) {
        // Leaves the coefficients as they are; a new filter starts with b0_ = 1 and the rest 0,
        // which passes the input unchanged.
        if (type == FilterType::None) return;
        // At 48000 Hz the upper limit is 21600 Hz. Staying below half the rate keeps sin(w), and
        // so alpha, positive.
        freq = std::clamp(freq, 10.0, 0.45 * rate);
        const double w = 2.0 * 3.14159265358979323846 * freq / rate;
        const double alpha = std::sin(w) / (2.0 * q);
        const double c = std::cos(w);
        double b0 = 0, b1 = 0, b2 = 0, a0 = 1.0 + alpha, a1 = -2.0 * c, a2 = 1.0 - alpha;
        switch (type) {
            case FilterType::Lowpass:
                b0 = (1.0 - c) / 2.0, b1 = 1.0 - c, b2 = (1.0 - c) / 2.0;
                break;
            case FilterType::Highpass:
                b0 = (1.0 + c) / 2.0, b1 = -(1.0 + c), b2 = (1.0 + c) / 2.0;
                break;
            case FilterType::Bandpass:
                b0 = alpha, b1 = 0.0, b2 = -alpha;
                break;
            case FilterType::HighShelf: {
                // This is the square root of the shelf's gain: 12 dB gives about 2, and high
                // frequencies come out about 4 times larger while the lowest keep gain 1.
                const double a = std::pow(10.0, gainDb / 40.0);
                const double root = 2.0 * std::sqrt(a) * alpha;
                b0 = a * ((a + 1) + (a - 1) * c + root);
                b1 = -2 * a * ((a - 1) + (a + 1) * c);
                b2 = a * ((a + 1) + (a - 1) * c - root);
                a0 = (a + 1) - (a - 1) * c + root;
                a1 = 2 * ((a - 1) - (a + 1) * c);
                a2 = (a + 1) - (a - 1) * c - root;
                break;
            }
            case FilterType::None:
                break;
        }
        // Dividing by a0 here spares Process a division per sample.
        b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
    }

    double Process(double x) {
        const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
        // The older values must be moved before the newer ones overwrite them.
        x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
        return y;
    }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
    double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

}  // namespace sounds
