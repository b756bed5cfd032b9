/*
 * Holds the pixel access, PNG reading and writing, and comparison of RGBA pictures, four bytes a
 * pixel. The stb implementations are compiled here, so no other source file may define their
 * macros. Failures come back as a false result or an empty picture, with the text in `error` if
 * one was given.
 */
#include "runtime/gl/Picture.h"

#include <algorithm>
#include <cstdlib>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#include <stb_image_write.h>

namespace rt {

glm::u8vec4 Picture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4(0);
    // Rows are packed without padding: at width 10, pixel (3, 2) starts at byte (20 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Picture::WritePng(const std::string& path, std::string* error) const {
    // The size check keeps stb from reading past the end of rgba when the fields disagree.
    if (Empty() || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
        if (error) *error = "an empty picture cannot be written to " + path;
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

Picture Picture::ReadPng(const std::string& path, std::string* error) {
    Picture picture;
    int channels = 0;
    // The final 4 makes stb expand to RGBA whatever the file holds; channels receives the file's
    // own count.
    stbi_uc* data = stbi_load(path.c_str(), &picture.width, &picture.height, &channels, 4);
    if (!data) {
        if (error) *error = "cannot read " + path + " as PNG (" + stbi_failure_reason() + ")";
        return Picture{};
    }
    picture.rgba.assign(data, data + static_cast<std::size_t>(picture.width) * picture.height * 4);
    stbi_image_free(data);
    return picture;
}

PictureDifference Compare(const Picture& a, const Picture& b, int threshold) {
    PictureDifference d;
    d.sameSize = a.width == b.width && a.height == b.height && a.rgba.size() == b.rgba.size();
    // For different sizes the deltas stay 0, so callers must look at sameSize first.
    if (!d.sameSize || a.rgba.empty()) return d;
    long long total = 0;
    for (std::size_t p = 0; p < a.rgba.size(); p += 4) {
        int worst = 0;
        for (std::size_t c = 0; c < 4; ++c) {
            const int delta = std::abs(static_cast<int>(a.rgba[p + c]) - static_cast<int>(b.rgba[p + c]));
            worst = std::max(worst, delta);
            total += delta;
        }
        d.maxChannelDelta = std::max(d.maxChannelDelta, worst);
        // A pixel counts once however many channels differ, and a delta equal to the threshold
        // passes.
        if (worst > threshold) ++d.pixelsOver;
    }
    d.meanChannelDelta = static_cast<double>(total) / static_cast<double>(a.rgba.size());
    return d;
}

}  // namespace rt
