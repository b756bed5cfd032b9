#pragma once
// Which part of a kept picture (a window whose back buffer outlives the present, a render
// texture) differs from the last frame, worked out from what each frame draws before anything is
// drawn. Every piece of a frame is entered with a fingerprint of all that decides its pixels
// and the box its pixels stay within; a piece whose fingerprint was in the last frame too is
// where it was and looks as it did, so only the boxes of pieces that came, went or changed are
// drawn again. What belongs to the whole picture (the camera, the light, the sky) is one piece
// covering everything.
//
//   tracker.Begin(width, height);
//   tracker.Add(Fingerprint().Mix(placement).Value(), box);   // for each piece, in any order
//   PixelBox damage = tracker.End();   // empty: nothing changed, the kept picture stands
//   for (const PixelBox& box : tracker.Boxes()) {
//       scissor to box, clear it and draw every piece that touches it
//   }
//
// Boxes() are a few boxes within End()'s: changes far apart (a truck at the top of the screen,
// dust on the board below) are drawn as boxes of their own rather than one box round both.
//
// A new size, or Forget(), damages all: a picture of another size was never kept.
#include <cstdint>
#include <vector>

namespace rt {

// Pixels [x0, x1) x [y0, y1) in the framebuffer's own coordinates (GL's, from the bottom left).
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    long long Area() const { return Empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    bool Touches(const PixelBox& o) const { return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    // The smallest box holding both.
    void Add(const PixelBox& o);
    // Cut to [0, width) x [0, height), or to another box (empty when they do not meet).
    PixelBox Within(int width, int height) const;
    PixelBox Cut(const PixelBox& o) const;
    bool operator==(const PixelBox& o) const = default;
};

// A 64-bit fingerprint of plain bytes (no padding may reach it).
class Fingerprint {
public:
    Fingerprint& Mix(const void* data, std::size_t bytes);
    template <class T>
    Fingerprint& Mix(const T& value) {
        return Mix(&value, sizeof(T));
    }
    std::uint64_t Value() const;

private:
    std::uint64_t hash_ = 0x9e3779b97f4a7c15ull;
};

class DamageTracker {
public:
    void Begin(int width, int height);
    void Add(std::uint64_t fingerprint, const PixelBox& box);
    // The box around every piece that is not in both frames (cut to the picture); the frame just
    // entered becomes the last one.
    PixelBox End();
    // The boxes to draw again, as last End found them (none when nothing changed); no two touch.
    const std::vector<PixelBox>& Boxes() const { return boxes_; }
    static constexpr std::size_t kMostBoxes = 4;
    void Forget() { kept_ = false; }
    // Pieces entered since Begin.
    std::size_t Pieces() const { return current_.size(); }

private:
    struct Piece {
        std::uint64_t fingerprint;
        PixelBox box;
    };
    void Damage(const PixelBox& box);
    void MergeBoxes(std::size_t most);

    std::vector<Piece> last_, current_;
    std::vector<PixelBox> boxes_;
    int width_ = 0, height_ = 0;
    int lastWidth_ = -1, lastHeight_ = -1;
    bool kept_ = false;
};

}  // namespace rt
