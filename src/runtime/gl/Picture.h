#pragma once
// An RGBA picture in memory, top row first: what the renderer reads back, what PNG files hold.
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/Math.h"

namespace rt {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool Empty() const { return width <= 0 || height <= 0; }
    // Pixel (x, y) with y counted from the top; components 0..255.
    glm::u8vec4 At(int x, int y) const;
    // Writes a PNG file; false (with `error` set) when it cannot.
    bool WritePng(const std::string& path, std::string* error = nullptr) const;
    // Reads a PNG file; an empty picture (with `error` set) when it cannot.
    static Picture ReadPng(const std::string& path, std::string* error = nullptr);
};

// How far two pictures of the same size are apart.
struct PictureDifference {
    bool sameSize = false;
    int maxChannelDelta = 0;      // largest difference of one channel of one pixel
    double meanChannelDelta = 0;  // average over every channel of every pixel
    int pixelsOver = 0;           // pixels with a channel differing by more than the threshold
};

PictureDifference Compare(const Picture& a, const Picture& b, int threshold);

}  // namespace rt
