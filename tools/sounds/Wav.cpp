/*
 * Converts between float samples and 16-bit PCM, and between PCM and the bytes of a WAV file.
 * Writing builds the complete file in memory with EncodeWav before opening the path; reading loads
 * all bytes and lets DecodeWav walk the chunks. Both directions handle bytes one at a time, least
 * significant first, so the result does not depend on the machine's byte order. Failures surface
 * as WavError.
 */
#include "Wav.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "FileBytes.h"

namespace sounds {
namespace {

constexpr std::uint16_t kPcm = 1;

void Put16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>(value >> 8);
}

void Put32(std::string& out, std::uint32_t value) {
    Put16(out, static_cast<std::uint16_t>(value & 0xffff));
    Put16(out, static_cast<std::uint16_t>(value >> 16));
}

// The caller must have checked that the bytes exist. The cast to unsigned char stops bytes above
// 0x7f from being sign-extended into the higher bits.
std::uint32_t Get(const std::string& bytes, std::size_t at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

}  // namespace

std::vector<std::int16_t> ToPcm16(const std::vector<float>& samples) {
    std::vector<std::int16_t> pcm;
    pcm.reserve(samples.size());
    for (float s : samples) {
        // Full scale is 32767 both ways, so -1.0 becomes -32767 and only clamping of louder input
        // yields -32768. ToFloat divides by the same number.
        const long value = std::lround(static_cast<double>(s) * 32767.0);
        pcm.push_back(static_cast<std::int16_t>(std::clamp(value, -32768L, 32767L)));
    }
    return pcm;
}

std::vector<float> ToFloat(const std::vector<std::int16_t>& samples) {
    std::vector<float> out;
    out.reserve(samples.size());
    for (std::int16_t s : samples) out.push_back(static_cast<float>(s) / 32767.0f);
    return out;
}

std::string EncodeWav(const std::vector<std::int16_t>& mono, int rate) {
    const auto dataBytes = static_cast<std::uint32_t>(mono.size() * 2);
    std::string out = "RIFF";
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. For 100 samples it is 236, in a file of 244 bytes.
    Put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, kPcm);
    Put16(out, 1);
    Put32(out, static_cast<std::uint32_t>(rate));
    // Bytes per second, then bytes per frame, then bits per sample; all three follow from one
    // channel of two bytes.
    Put32(out, static_cast<std::uint32_t>(rate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    out += "data";
    Put32(out, dataBytes);
    for (std::int16_t s : mono) Put16(out, static_cast<std::uint16_t>(s));
    return out;
}

void WriteWav(const std::string& path, const std::vector<std::int16_t>& mono, int rate) {
    const std::string bytes = EncodeWav(mono, rate);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw WavError("cannot write " + path);
}

WavFile DecodeWav(const std::string& bytes, const std::string& source) {
    const auto fail = [&source](const std::string& why) { return WavError(source + ": " + why); };
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        throw fail("not a RIFF WAVE file");
    WavFile wav;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = Get(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        // The loop condition guarantees that body is within the file, so this subtraction cannot
        // wrap, whatever size the chunk claims.
        if (size > bytes.size() - body) throw fail("chunk \"" + id + "\" runs past the end of the file");
        if (id == "fmt ") {
            if (size < 16) throw fail("\"fmt \" chunk is too short");
            if (Get(bytes, body, 2) != kPcm) throw fail("not integer PCM");
            wav.channels = static_cast<int>(Get(bytes, body + 2, 2));
            wav.rate = static_cast<int>(Get(bytes, body + 4, 4));
            wav.bitsPerSample = static_cast<int>(Get(bytes, body + 14, 2));
            if (wav.bitsPerSample != 16)
                throw fail(std::to_string(wav.bitsPerSample) + "-bit samples, not 16-bit");
            if (wav.channels < 1) throw fail("no channels");
            haveFormat = true;
        } else if (id == "data") {
            if (!haveFormat) throw fail("\"data\" before \"fmt \"");
            // An odd last byte is dropped by the division. With several channels this counts the
            // samples of all of them together.
            wav.samples.resize(size / 2);
            for (std::size_t i = 0; i < wav.samples.size(); ++i)
                wav.samples[i] = static_cast<std::int16_t>(Get(bytes, body + 2 * i, 2));
            return wav;
        }
        // RIFF chunks are padded to even length without counting the pad: a size of 5 moves on by
        // 6. Unknown chunks are skipped this way.
        at = body + size + (size & 1);
    }
    throw fail(haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
}

WavFile ReadWav(const std::string& path) {
    const std::optional<std::string> bytes = ReadFileBytes(path);
    if (!bytes) throw WavError("cannot read " + path);
    return DecodeWav(*bytes, path);
}

}  // namespace sounds
