#include "runtime/gl/DamageTracker.h"

#include <algorithm>
#include <cstring>

namespace rt {

void PixelBox::Add(const PixelBox& o) {
    if (o.Empty()) return;
    if (Empty()) {
        *this = o;
        return;
    }
    x0 = std::min(x0, o.x0);
    y0 = std::min(y0, o.y0);
    x1 = std::max(x1, o.x1);
    y1 = std::max(y1, o.y1);
}

PixelBox PixelBox::Within(int width, int height) const {
    PixelBox b{std::max(x0, 0), std::max(y0, 0), std::min(x1, width), std::min(y1, height)};
    return b.Empty() ? PixelBox{} : b;
}

// Words are folded in one at a time and the sum mixed through a multiply and shifts after each
// (the finaliser of a well-known 64-bit mixer), so that neighbouring inputs land far apart.
Fingerprint& Fingerprint::Mix(const void* data, std::size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    const auto fold = [this](std::uint64_t word) {
        std::uint64_t h = hash_ ^ word;
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        hash_ = h + 0x9e3779b97f4a7c15ull;
    };
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        fold(word);
    }
    if (i < bytes) {
        std::uint64_t word = 0;
        std::memcpy(&word, p + i, bytes - i);
        fold(word ^ (static_cast<std::uint64_t>(bytes - i) << 56));
    }
    return *this;
}

std::uint64_t Fingerprint::Value() const {
    return hash_;
}

void DamageTracker::Begin(int width, int height) {
    width_ = width;
    height_ = height;
    current_.clear();
}

void DamageTracker::Add(std::uint64_t fingerprint, const PixelBox& box) {
    const PixelBox within = box.Within(width_, height_);
    if (!within.Empty()) current_.push_back({fingerprint, within});
}

PixelBox DamageTracker::End() {
    const auto order = [](const Piece& a, const Piece& b) {
        if (a.fingerprint != b.fingerprint) return a.fingerprint < b.fingerprint;
        if (a.box.x0 != b.box.x0) return a.box.x0 < b.box.x0;
        if (a.box.y0 != b.box.y0) return a.box.y0 < b.box.y0;
        if (a.box.x1 != b.box.x1) return a.box.x1 < b.box.x1;
        return a.box.y1 < b.box.y1;
    };
    std::sort(current_.begin(), current_.end(), order);
    PixelBox damage;
    if (!kept_ || width_ != lastWidth_ || height_ != lastHeight_) {
        damage = PixelBox{0, 0, width_, height_};
    } else {
        // Both lists are sorted: a walk along them pairs the pieces found in both.
        std::size_t a = 0, b = 0;
        while (a < last_.size() || b < current_.size()) {
            if (b == current_.size() || (a < last_.size() && order(last_[a], current_[b]))) {
                damage.Add(last_[a++].box);
            } else if (a == last_.size() || order(current_[b], last_[a])) {
                damage.Add(current_[b++].box);
            } else {
                ++a;
                ++b;
            }
        }
    }
    last_.swap(current_);
    current_.clear();
    lastWidth_ = width_;
    lastHeight_ = height_;
    kept_ = true;
    return damage.Within(width_, height_);
}

}  // namespace rt
