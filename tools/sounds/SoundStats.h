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
    double edgeStart = 0.0;      // highest absolute sample in the first quarter millisecond
    double edgeEnd = 0.0;        // highest absolute sample in the last millisecond
};

double ToDb(double amplitude);
// RMS of the loudest 100 ms after a loudness weighting (a gentle lift above 1.5 kHz as in
// broadcast loudness, a cut below 150 Hz as on a phone speaker), as an amplitude: close to how
// loud a short sound seems on a phone.
double Loudness(const std::vector<float>& samples, int rate);
SoundStats Measure(const std::vector<float>& samples, int rate);

}  // namespace sounds
