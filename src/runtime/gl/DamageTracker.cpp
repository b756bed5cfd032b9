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
    return Cut({0, 0, width, height});
}

PixelBox PixelBox::Cut(const PixelBox& o) const {
    PixelBox b{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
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

namespace {

// A box round two is worth it when it covers little more than the two do apart (a tile of a
// software rasteriser's 64 x 64 is cheap to add).
bool WorthMerging(const PixelBox& a, const PixelBox& b) {
    PixelBox both = a;
    both.Add(b);
    return both.Area() * 4 <= (a.Area() + b.Area()) * 5 + 4 * 4096;
}

long long Growth(const PixelBox& a, const PixelBox& b) {
    PixelBox both = a;
    both.Add(b);
    return both.Area() - a.Area() - b.Area();
}

}  // namespace

void DamageTracker::Damage(const PixelBox& box) {
    if (box.Empty()) return;
    for (PixelBox& b : boxes_)
        if (b.Touches(box) || WorthMerging(b, box)) {
            b.Add(box);
            return;
        }
    boxes_.push_back(box);
    if (boxes_.size() > 2 * kMostBoxes) MergeBoxes(kMostBoxes);
}

// Merges boxes that touch or are worth one box, and the closest pairs until at most `most` are
// left, until no two boxes touch.
void DamageTracker::MergeBoxes(std::size_t most) {
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < boxes_.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < boxes_.size() && !merged; ++j)
                if (boxes_[i].Touches(boxes_[j]) || WorthMerging(boxes_[i], boxes_[j])) {
                    boxes_[i].Add(boxes_[j]);
                    boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
        if (merged || boxes_.size() <= most) continue;
        std::size_t bi = 0, bj = 1;
        long long best = Growth(boxes_[0], boxes_[1]);
        for (std::size_t i = 0; i < boxes_.size(); ++i)
            for (std::size_t j = i + 1; j < boxes_.size(); ++j)
                if (const long long g = Growth(boxes_[i], boxes_[j]); g < best) {
                    best = g;
                    bi = i;
                    bj = j;
                }
        boxes_[bi].Add(boxes_[bj]);
        boxes_.erase(boxes_.begin() + static_cast<std::ptrdiff_t>(bj));
        merged = true;
    }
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
    boxes_.clear();
    if (!kept_ || width_ != lastWidth_ || height_ != lastHeight_) {
        boxes_.push_back(PixelBox{0, 0, width_, height_}.Within(width_, height_));
    } else {
        // Both lists are sorted: a walk along them pairs the pieces found in both.
        std::size_t a = 0, b = 0;
        while (a < last_.size() || b < current_.size()) {
            if (b == current_.size() || (a < last_.size() && order(last_[a], current_[b]))) {
                Damage(last_[a++].box);
            } else if (a == last_.size() || order(current_[b], last_[a])) {
                Damage(current_[b++].box);
            } else {
                ++a;
                ++b;
            }
        }
    }
    MergeBoxes(kMostBoxes);
    // Most of the picture: one box, drawn without a cut.
    PixelBox damage;
    long long area = 0;
    for (const PixelBox& box : boxes_) {
        damage.Add(box);
        area += box.Area();
    }
    if (area * 10 > static_cast<long long>(width_) * height_ * 7) {
        damage = PixelBox{0, 0, width_, height_}.Within(width_, height_);
        boxes_.assign(1, damage);
    }
    if (damage.Empty()) boxes_.clear();
    last_.swap(current_);
    current_.clear();
    lastWidth_ = width_;
    lastHeight_ = height_;
    kept_ = true;
    return damage;
}

}  // namespace rt
