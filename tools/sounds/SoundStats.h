#pragma once
// Level figures of a mono sound, shared by the sound tool's report, its levelling and the
// content tests.
#include <vector>

namespace sounds {

struct SoundStats {
    double seconds = 0.0;
    double peakDb = -120.0;      // highest absolute sample, dBFS
    double loudnessDb = -120.0;  // see Loudness, in dB
    double dcOffset = 0.0;       // mean sample value, full scale 1
    double edgeStart = 0.0;      // highest absolute sample in the first millisecond
    double edgeEnd = 0.0;        // the same in the last millisecond
};

double ToDb(double amplitude);
// RMS of the loudest 100 ms after the broadcast loudness weighting (a gentle lift above 1.5 kHz,
// a cut below 40 Hz), as an amplitude: close to how loud a short sound seems.
double Loudness(const std::vector<float>& samples, int rate);
SoundStats Measure(const std::vector<float>& samples, int rate);

}  // namespace sounds
