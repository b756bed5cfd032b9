#pragma once
// 16-bit PCM WAV files: what the sound tool writes and the content tests read back.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace sounds {

class WavError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct WavFile {
    int rate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    std::vector<std::int16_t> samples;  // interleaved
};

// Rounds to 16 bits, clamping at full scale.
std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples);
std::vector<float> ToFloat(const std::vector<std::int16_t>& samples);

// A mono file; the bytes are the same for the same samples on every platform.
std::string EncodeWav(const std::vector<std::int16_t>& mono, int rate);
void WriteWav(const std::string& path, const std::vector<std::int16_t>& mono, int rate);

// Throws WavError naming `source` and what is wrong: not RIFF/WAVE, no "fmt " or "data" chunk,
// not 16-bit integer PCM, a chunk running past the end of the file.
WavFile DecodeWav(const std::string& bytes, const std::string& source);
WavFile ReadWav(const std::string& path);

}  // namespace sounds
