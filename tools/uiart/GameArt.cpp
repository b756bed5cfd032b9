/*
 * Paints the game's interface pictures from distance functions and packs them into one atlas page
 * with a JSON description. A Shape gives a point's signed distance to an edge, negative inside, so
 * shapes combine with min and max, and a Paint gives the colour at a point; y grows downwards.
 * Each picture function layers fills, strokes and shadows, where later calls cover earlier ones.
 * PaintGameSheet runs them all, places the results on shelves, and adds looks that have no pixels,
 * just parameters. EncodePng then turns the finished sheet into file bytes.
 */
#include "GameArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "Painter.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
// The library's function bodies are compiled into this source, so no other source of the program
// may define the implementation macro too. The empty definition here makes the library's own
// assertions expand to nothing.
#define STBIW_ASSERT(x)
#include <stb_image_write.h>

namespace uiart {

namespace {

// The warm palette the furniture and trucks are painted in.
const Color kOutline = Hex(0x5B3A1E);
const Color kShadow = Hex(0x3A220E, 0.35f);
const Color kGoldLight = Hex(0xFFE27A);
const Color kGold = Hex(0xF5B631);
const Color kGoldDark = Hex(0xC98418);
const Color kWoodLight = Hex(0xD9843F);
const Color kWood = Hex(0xB8652C);
const Color kWoodDark = Hex(0x8E4A1D);
const Color kCream = Hex(0xFFF6E2);
const Color kWhite = Hex(0xFFFFFF);

constexpr int kPageWidth = 1024;
// Transparent pixels around each picture, so that texture filtering at its edge does not pick up a
// neighbour.
constexpr int kPadding = 4;

// The blend runs from 0 at y0 to 1 at y1, which must differ: between 10 and 110, y = 60 gives an
// even mix. The colours are captured by value, so the paint may outlive the call.
Paint Vertical(Color top, Color bottom, float y0, float y1) {
    return [=](P p) { return Mix(top, bottom, (p.y - y0) / (y1 - y0)); };
}

// Subtracting from a distance pushes the edge outwards: grown by 5, a point 3 pixels outside reads
// -2 and counts as inside.
Shape Grown(const Shape& shape, float by) {
    return [shape, by](P p) { return shape(p) - by; };
}

// The larger distance is negative only where both are, which makes this the intersection. The
// pictures use it to clip endless stripes to a body.
Shape Within(const Shape& shape, const Shape& area) {
    return [shape, area](P p) { return std::max(shape(p), area(p)); };
}

// An outlined shape with a soft shadow under it, filled with `paint`.
void Outlined(Picture& pic, const Shape& shape, const Paint& paint, float outline = 5.0f) {
    // The grown shape is filled first and then covered by the shape itself, so the outline lies
    // wholly outside the shape. A picture needs that much spare room at its border, and more below
    // for the shadow.
    pic.Shadow(Grown(shape, outline), 4.0f, {0.0f, 5.0f}, kShadow);
    pic.Fill(Grown(shape, outline), kOutline);
    pic.Fill(shape, paint);
}

Picture Coin() {
    Picture pic(128, 128);
    const P c{64, 62};
    const Shape rim = [c](P p) { return Circle(p, c, 54); };
    const P face{64, 59};
    Outlined(
        pic, rim, [](P) { return kGoldDark; }, 4.0f);
    // The face sits 3 pixels above the rim's centre and is 4 smaller in radius, so the dark rim
    // shows 1 pixel at the top and 7 at the bottom, which reads as thickness.
    pic.Fill([face](P p) { return Circle(p, face, 50); }, Vertical(kGoldLight, kGold, 10, 110));
    pic.Stroke([face](P p) { return Circle(p, face, 37); }, 5.0f, Hex(0xE0971F, 0.9f));
    const std::vector<P> star = StarPoints(face, 5, 22, 9.5f);
    // Shifting the sample point up by 2 moves the drawn star down by 2. The darker copy then peeks
    // out beneath the light star painted next.
    pic.Fill([star](P p) { return Polygon(p + P{0, -2}, star); }, Hex(0xD98E1E, 0.8f));
    pic.Fill([star](P p) { return Polygon(p, star); }, Hex(0xFFF3C2));
    // The shine: a flattened highlight at the upper left.
    pic.Fill(
        [](P p) {
            // Doubling y around the centre squeezes the circle to 16 wide by 8 high, in radii.
            // Halving the result brings the vertical distance back to pixels.
            return Circle({p.x, (p.y - 34) * 2.0f + 34}, {46, 34}, 16) / 2.0f;
        },
        Hex(0xFFFFFF, 0.45f));
    return pic;
}

Picture Key() {
    Picture pic(144, 144);
    const P c{72, 72};
    // Along +x in the key's own frame, turned so that the bow sits at the lower left.
    const auto local = [c](P p) { return Rotate(p - c, 38.0f) * 0.8f; };
    // Sizes here are in the key's frame, where one pixel measures 0.8, so the radius of 24 is
    // drawn as 30 pixels.
    const Shape bow = [local](P p) { return Circle(local(p), {-32, 0}, 24); };
    const Shape hole = [local](P p) { return Circle(local(p), {-32, 0}, 10); };
    const Shape key = [=](P p) {
        const P q = local(p);
        const float shaft = RoundBox(q, {14, 0}, {34, 7.5f}, 4);
        const float bit =
            std::min(RoundBox(q, {40, 11}, {6.5f, 11}, 2.5f), RoundBox(q, {24, 9}, {5, 8}, 2.5f));
        // Taking min joins the parts, and max with the negated hole cuts it out. At the bow's
        // centre the parts give -24 and the negated hole 10, so the point ends up outside.
        return std::max(std::min({bow(p), shaft, bit}), -hole(p));
    };
    // Distances of the key's frame are 0.8 of a pixel.
    const Shape keyPixels = [key](P p) { return key(p) / 0.8f; };
    Outlined(pic, keyPixels, Vertical(kGoldLight, kGold, 10, 134), 4.5f);
    pic.Stroke([local](P p) { return Circle(local(p), {-32, 0}, 17) / 0.8f; }, 3.0f, Hex(0xFFFFFF, 0.4f));
    return pic;
}

Picture Chest() {
    Picture pic(192, 160);
    const Shape body = [](P p) { return RoundBox(p, {96, 108}, {82, 40}, 12); };
    const Shape lid = [](P p) {
        // The second box squares off the lower corners, which the large radius of the first would
        // leave round above the body.
        return std::min(RoundBox(p, {96, 58}, {82, 30}, 26), RoundBox(p, {96, 76}, {82, 12}, 4));
    };
    const Shape chest = [=](P p) { return std::min(body(p), lid(p)); };
    // Body and lid are outlined as one shape, so no outline runs along their seam. The flat brown
    // is then covered by the two gradients.
    Outlined(pic, chest, [](P) { return kWoodDark; });
    pic.Fill(body, Vertical(kWood, kWoodDark, 68, 148));
    pic.Fill(lid, Vertical(kWoodLight, kWood, 28, 88));
    // The distance to a horizontal line minus 1.2 is an endless stripe 2.4 pixels high, which
    // Within cuts to the body.
    for (float y : {104.0f, 126.0f})
        pic.Fill(Within([y](P p) { return std::fabs(p.y - y) - 1.2f; }, body), Hex(0x6E3514, 0.45f));
    for (float x : {40.0f, 152.0f}) {
        const Shape band = Within([x](P p) { return std::fabs(p.x - x) - 8.0f; }, chest);
        pic.Fill(band, Vertical(kGoldLight, kGoldDark, 28, 148));
    }
    // Painted after the upright bands, so the strap crosses over them, and before the lock plate,
    // which covers its middle.
    pic.Fill(Within([](P p) { return std::fabs(p.y - 80) - 5.0f; }, chest), kGoldDark);
    const Shape plate = [](P p) { return RoundBox(p, {96, 86}, {15, 18}, 5); };
    pic.Fill(Grown(plate, 3.0f), kOutline);
    pic.Fill(plate, Vertical(kGoldLight, kGold, 68, 104));
    pic.Fill(
        [](P p) {
            return std::min(Circle(p, {96, 82}, 4.5f), RoundBox(p, {96, 90}, {2, 6}, 1));
        },
        kOutline);
    return pic;
}

// A gloved hand pointing up; pressed, it is lower and shows a tap ring at its fingertip.
Picture Finger(bool pressed) {
    Picture pic(160, 200);
    const float dy = pressed ? 12.0f : 0.0f;
    // The fingertip's centre, 12 pixels lower when pressed. The pivot in PaintGameSheet stays at y
    // = 34 for both pictures, so swapping them makes the hand move down.
    const P tip{70, 34 + dy};
    const Shape hand = [dy](P p) {
        // Moving the sample point up by dy lowers everything below, so these parts keep the
        // coordinates of the lifted hand. Shapes outside this lambda have to add dy themselves.
        p.y -= dy;
        const float finger = Segment(p, {70, 34}, {70, 100}, 16);
        const float palm = RoundBox(p, {88, 128}, {36, 32}, 22);
        const float knuckles =
            std::min({Segment(p, {98, 96}, {98, 104}, 14), Segment(p, {117, 101}, {117, 108}, 12.5f)});
        const float thumb = Segment(p, {54, 132}, {36, 108}, 12);
        return std::min({finger, palm, knuckles, thumb});
    };
    const Shape cuff = [dy](P p) { return RoundBox(p - P{0, dy}, {90, 166}, {30, 11}, 6); };
    // The rings come before the glove, so the hand covers the part of them that lies behind it.
    if (pressed)
        for (float r : {26.0f, 38.0f})
            pic.Stroke([tip, r](P p) { return Circle(p, tip, r); }, 4.0f,
                       Hex(0xFFFFFF, r < 30 ? 0.9f : 0.55f));
    const Shape glove = [=](P p) { return std::min(hand(p), cuff(p)); };
    pic.Shadow(Grown(glove, 5.0f), 5.0f, {5, 7}, kShadow);
    pic.Fill(Grown(glove, 5.0f), kOutline);
    pic.Fill(hand, Vertical(kWhite, Hex(0xEDE2D2), 20 + dy, 160 + dy));
    pic.Fill(cuff, Vertical(Hex(0xF28C28), Hex(0xD2691A), 155 + dy, 177 + dy));
    for (float x : {99.0f, 117.0f})
        pic.Fill(
            [x, dy](P p) {
                // The offset of 9 puts the two creases at x = 90 and x = 108.
                return Segment(p, {x - 9, 112 + dy}, {x - 9, 120 + dy}, 1.6f);
            },
            Hex(0x5B3A1E, 0.5f));
    return pic;
}

Picture Switch(bool on) {
    Picture pic(200, 112);
    // A corner radius equal to half the height turns the box into a pill. Track and picture size
    // are the same in both states, so switching moves only the knob and changes colours.
    const Shape track = [](P p) { return RoundBox(p, {100, 54}, {92, 44}, 44); };
    pic.Shadow(track, 3.0f, {0, 4}, kShadow);
    pic.Fill(track, on ? Vertical(Hex(0x7DD07A), Hex(0x4FA64F), 10, 98)
                       : Vertical(Hex(0xD9CBB8), Hex(0xBBA98F), 10, 98));
    pic.Stroke(track, 3.0f, Hex(0x3A220E, 0.18f));
    const P knob{on ? 144.0f : 56.0f, 52};
    const Shape disc = [knob](P p) { return Circle(p, knob, 34); };
    pic.Shadow(disc, 4.0f, {0, 4}, kShadow);
    pic.Fill(disc, Vertical(kWhite, Hex(0xF1E8DA), 18, 86));
    return pic;
}

// Both states use the same disc on the same canvas, so one can replace the other in place.
Picture KeySlot(bool filled) {
    Picture pic(120, 120);
    const Shape disc = [](P p) { return Circle(p, {60, 60}, 52); };
    if (filled) {
        pic.Shadow(disc, 4.0f, {0, 4}, kShadow);
        pic.Fill(disc, kCream);
        pic.Stroke([](P p) { return Circle(p, {60, 60}, 49); }, 6.0f, kGold);
    } else {
        pic.Fill(disc, Hex(0x5B3A1E, 0.35f));
        pic.Stroke([](P p) { return Circle(p, {60, 60}, 49); }, 4.0f, Hex(0xFFFFFF, 0.45f));
    }
    return pic;
}

// The comic burst behind the door caption's word.
Picture Burst() {
    Picture pic(460, 300);
    const std::vector<P> outer = StarPoints({230, 148}, 13, 138, 104, 1.5f);
    // The inner star shares its centre and number of points with the outer one, so the pale area
    // follows the burst's spikes.
    const std::vector<P> inner = StarPoints({230, 148}, 13, 104, 86, 1.5f);
    const Shape burst = [outer](P p) { return Polygon(p, outer); };
    pic.Shadow(Grown(burst, 6.0f), 6.0f, {0, 8}, kShadow);
    pic.Fill(Grown(burst, 6.0f), Hex(0xE8742A));
    pic.Fill(burst, Vertical(Hex(0xFFE66B), Hex(0xFFC23A), 10, 290));
    pic.Fill([inner](P p) { return Polygon(p, inner); }, Hex(0xFFF4B8, 0.55f));
    return pic;
}

// A flat translucent shade, sliced so that it stretches evenly over the whole screen: the dim
// behind a page over the board, whose opacity a fade then takes from 0 to full.
Picture Shade() {
    Picture pic(16, 16);
    // A constant negative distance is inside everywhere, so every pixel gets the same colour right
    // up to the edges.
    pic.Fill([](P) { return -1.0f; }, Hex(0x2A170A, 0.55f));
    return pic;
}

Picture Star() {
    Picture pic(100, 100);
    const std::vector<P> points = StarPoints({50, 53}, 5, 44, 19);
    Outlined(
        pic, [points](P p) { return Polygon(p, points); }, Vertical(kGoldLight, kGold, 8, 96), 4.0f);
    return pic;
}

// Soft rays behind a reward: sixteen wedges fading out from the middle.
Picture Rays() {
    Picture pic(256, 256);
    const P c{128, 128};
    constexpr int kWedges = 16;
    const Shape wedges = [c](P p) {
        const P d = p - c;
        const float step = 6.2831853f / kWedges;
        float a = std::atan2(d.y, d.x);
        // Folds the angle onto the nearest wedge, so one test serves all sixteen. With a step of
        // 22.5 degrees, 50 degrees becomes 5, which is inside the half width of 0.26 steps, or
        // 5.85 degrees.
        a -= step * std::round(a / step);
        // The distance to the wedge's edge across the ray, in pixels at that radius.
        return (std::fabs(a) - step * 0.26f) * std::max(Length(d), 1.0f);
    };
    pic.Fill(Within(wedges, [c](P p) { return Circle(p, c, 126); }), [c](P p) {
        // The squared falloff reaches zero at the same radius that clips the wedges, so the rays
        // end without a visible edge. Halfway out the opacity is a quarter of 0.55.
        const float t = std::clamp(Length(p - c) / 126.0f, 0.0f, 1.0f);
        return Hex(0xFFF3C2, 0.55f * (1.0f - t) * (1.0f - t));
    });
    // A round glow laid over the middle, where the wedges become too narrow to tell apart.
    pic.Fill([c](P p) { return Circle(p, c, 60); },
             [c](P p) {
                 const float t = std::clamp(Length(p - c) / 60.0f, 0.0f, 1.0f);
                 return Hex(0xFFF6D8, 0.5f * (1.0f - t));
             });
    return pic;
}

// The side views of the truck skins, facing right, on a 360 × 180 picture with the ground at
// y = 166: a silhouette (for the picture and the fill's mask) and its outline.
constexpr int kTruckWidth = 360;
constexpr int kTruckHeight = 180;
// With a radius of 20, wheels centred here touch the ground at 166.
constexpr float kWheelY = 146.0f;

// One description feeds both the filled picture and the outline, so the two cannot drift apart.
// The name becomes part of the sprite names, so changing it changes the atlas keys.
struct TruckLook {
    const char* name;
    Shape body;                // everything but the wheels
    std::vector<P> wheels;     // centres, radius kWheel
    std::vector<Shape> panes;  // windows
};

constexpr float kWheel = 20.0f;

// An empty list gives a huge distance, which means outside everywhere. The parts are copied into
// the closure, so callers may pass temporaries.
Shape Union(std::vector<Shape> parts) {
    return [parts](P p) {
        float d = 1e9f;
        for (const Shape& s : parts) d = std::min(d, s(p));
        return d;
    };
}

// Takes the centre and half extents, not corners: {132, 82} with {112, 58} covers x from 20 to 244
// and y from 24 to 140.
Shape Box(P centre, P half, float radius) {
    return [=](P p) { return RoundBox(p, centre, half, radius); };
}

// Within a body the boxes overlap, so that their union is one connected silhouette; a gap would
// give the outline a break. Coordinates have to stay inside 360 by 180 with some room left for the
// stroke.
std::vector<TruckLook> TruckLooks() {
    std::vector<TruckLook> looks;
    // A box truck: a tall cargo box and a rounded cab.
    looks.push_back(
        {"Auto Truck",
         Union({Box({132, 82}, {112, 58}, 10), Box({286, 100}, {44, 40}, 16), Box({190, 136}, {160, 9}, 4)}),
         {{70, kWheelY}, {120, kWheelY}, {290, kWheelY}},
         {Box({296, 84}, {22, 16}, 6)}});
    // A long-nosed tractor with its trailer.
    looks.push_back({"Peterbilt",
                     Union({Box({110, 88}, {98, 50}, 8), Box({254, 84}, {28, 56}, 10),
                            Box({312, 114}, {34, 26}, 14), Box({196, 138}, {166, 8}, 4),
                            [](P p) {
                                // The upright pipe starts at y = 30, just inside the box whose top
                                // is at 28, so it joins the body. Its rounded end reaches y = 3.
                                return Segment(p, {234, 30}, {234, 8}, 5);
                            }}),
                     {{48, kWheelY}, {94, kWheelY}, {240, kWheelY}, {316, kWheelY}},
                     {Box({260, 62}, {14, 16}, 4)}});
    // A heavy tipper chassis: a big squared body and a high cab.
    looks.push_back(
        {"Heavy Truck",
         Union({Box({136, 84}, {118, 60}, 6), Box({296, 88}, {48, 54}, 12), Box({190, 136}, {164, 10}, 4)}),
         {{58, kWheelY}, {106, kWheelY}, {196, kWheelY}, {300, kWheelY}},
         {Box({306, 66}, {26, 20}, 6)}});
    // A pickup: a low bed, a cab with a sloped windscreen and a hood.
    looks.push_back({"Sivlerado",
                     Union({Box({92, 114}, {76, 24}, 8), Box({196, 94}, {44, 44}, 14),
                            Box({290, 116}, {56, 22}, 14), Box({186, 136}, {160, 8}, 4)}),
                     {{84, kWheelY}, {282, kWheelY}},
                     {Box({206, 80}, {24, 18}, 6)}});
    // A locomotive: a boiler with a chimney, a cab at the back and a cow-catcher.
    looks.push_back({"Locomotive",
                     Union({Box({86, 74}, {62, 66}, 10), Box({224, 96}, {100, 36}, 34),
                            Box({290, 44}, {14, 26}, 4), Box({190, 138}, {166, 8}, 4),
                            [](P p) {
                                return Polygon(p, {{320, 126}, {352, 146}, {320, 146}});
                            }}),
                     {{64, kWheelY}, {140, kWheelY}, {212, kWheelY}, {284, kWheelY}},
                     {Box({86, 48}, {34, 20}, 6)}});
    // A dump truck: a tipping bin, deeper at the back, and a short cab.
    looks.push_back({"Dumping Truck",
                     Union({[](P p) {
                                return Polygon(p, {{16, 34}, {232, 50}, {232, 124}, {40, 124}});
                            },
                            Box({288, 92}, {46, 46}, 14), Box({190, 136}, {160, 9}, 4)}),
                     {{70, kWheelY}, {128, kWheelY}, {292, kWheelY}},
                     {Box({298, 76}, {22, 18}, 6)}});
    return looks;
}

Shape Silhouette(const TruckLook& look) {
    std::vector<Shape> parts{look.body};
    // Wheels join the body before stroking, so the line runs around the whole truck and not along
    // the wheel arches.
    for (P w : look.wheels) parts.push_back([w](P p) { return Circle(p, w, kWheel); });
    return Union(parts);
}

Picture TruckPicture(const TruckLook& look) {
    Picture pic(kTruckWidth, kTruckHeight);
    // Body first, then windows, then wheels, so the wheels hide the lower edge of the body behind
    // them.
    pic.Fill(look.body, Vertical(kWhite, Hex(0xEFE4D2), 10, 150));
    for (const Shape& pane : look.panes) pic.Fill(pane, Hex(0x9FC3CF));
    for (P w : look.wheels) {
        pic.Fill([w](P p) { return Circle(p, w, kWheel); }, Hex(0x4A3526));
        pic.Fill([w](P p) { return Circle(p, w, kWheel * 0.45f); }, Hex(0xD9CBB8));
    }
    return pic;
}

Picture TruckOutline(const TruckLook& look) {
    // The canvas matches TruckPicture's exactly, so the outline fits when both are drawn at the
    // same place.
    Picture pic(kTruckWidth, kTruckHeight);
    pic.Stroke(Silhouette(look), 7.0f, kOutline);
    return pic;
}

// A sprite waiting to be painted. The name pointer does not own its text, so a name put together
// at run time goes into spriteName, which wins when it is not empty. pivotY is a fraction of the
// height measured from the bottom, as the finger's 1 - 34/200 shows.
struct Entry {
    const char* name;
    std::function<Picture()> paint;
    float pivotY = 0.5f;
    float border = 0.0f;       // 9-slice border on every side
    std::string spriteName{};  // when the name is made up at run time
};

// Looks the renderer draws itself: the game's buttons, cards and bars.
nlohmann::ordered_json ProceduralLooks() {
    using Json = nlohmann::ordered_json;
    // The offset is given as a downward distance and negated, because y points up in these looks.
    // In the JSON library a braced list of string and value pairs becomes an object, while other
    // lists become arrays.
    auto shadow = [](float alpha, float offset, float blur) {
        return Json{{"color", {0.23, 0.13, 0.05, alpha}}, {"offset", {0, -offset}}, {"blur", blur}};
    };
    auto outline = [](float width) { return Json{{"width", width}, {"color", {1, 0.97, 0.9, 1}}}; };
    Json looks = Json::object();
    // A radius of half the height gives fully round ends, as here with 80 of 160. If the height of
    // such a look changes, its radius must change too.
    looks["RoundButton"] = {
        {"size", {160, 160}}, {"radius", 80}, {"outline", outline(7)}, {"shadow", shadow(0.32, 10, 12)}};
    looks["WideButton"] = {
        {"size", {460, 150}}, {"radius", 75}, {"outline", outline(7)}, {"shadow", shadow(0.32, 10, 14)}};
    looks["Card"] = {
        {"size", {900, 1000}}, {"radius", 60}, {"outline", outline(8)}, {"shadow", shadow(0.3, 16, 34)}};
    looks["Badge"] = {
        {"size", {300, 110}}, {"radius", 55}, {"outline", outline(6)}, {"shadow", shadow(0.28, 8, 10)}};
    looks["Bubble"] = {{"size", {640, 120}}, {"radius", 60}, {"shadow", shadow(0.25, 8, 16)}};
    looks["Bar"] = {{"size", {700, 56}}, {"radius", 28}};
    looks["Row"] = {{"size", {760, 170}}, {"radius", 36}};
    return looks;
}

}  // namespace

Sheet PaintGameSheet() {
    std::vector<Entry> entries = {
        {"Burst", Burst},
        {"Coin", Coin},
        {"Key", Key},
        {"Chest", Chest},
        {"Star", Star},
        {"KeySlotOn", [] { return KeySlot(true); }},
        {"KeySlotOff", [] { return KeySlot(false); }},
        {"SwitchOn", [] { return Switch(true); }},
        {"SwitchOff", [] { return Switch(false); }},
        // The finger's pivot is its fingertip, so it points at what it is placed on.
        {"FingerLift", [] { return Finger(false); }, 1.0f - 34.0f / 200.0f},
        {"FingerPress", [] { return Finger(true); }, 1.0f - 34.0f / 200.0f},
        {"Shade", Shade, 0.5f, 4.0f},
        {"Rays", Rays},
    };
    for (const TruckLook& look : TruckLooks()) {
        // The look is captured by copy, because painting happens after this loop, when the list it
        // came from is gone.
        entries.push_back({"", [look] { return TruckPicture(look); }});
        entries.back().spriteName = std::string("Truck ") + look.name;
        entries.push_back({"", [look] { return TruckOutline(look); }});
        entries.back().spriteName = std::string("Truck ") + look.name + " Outline";
    }
    std::vector<Picture> pictures;
    // Everything is painted before anything is placed, since the layout needs the sizes. From here
    // on entries, pictures and places share one index.
    for (const Entry& e : entries) pictures.push_back(e.paint());

    // Shelves from the top-left, in the order above.
    struct Placed {
        int x, y;
    };
    std::vector<Placed> places;
    int x = kPadding, y = kPadding, shelf = 0;
    for (const Picture& pic : pictures) {
        // The first shelf takes Burst at x = 4, Coin at 468, Key at 600 and Chest at 748. Star
        // would need 944 + 100 + 4, more than 1024, so it opens a shelf at y = 4 + 300 + 4 = 308.
        // A picture may be at most 1016 wide, and reordering the entries moves the rectangles.
        if (x + pic.Width() + kPadding > kPageWidth) {
            x = kPadding;
            y += shelf + kPadding;
            shelf = 0;
        }
        places.push_back({x, y});
        x += pic.Width() + kPadding;
        shelf = std::max(shelf, pic.Height());
    }
    // Textures of any size are fine in OpenGL ES 3 and WebGL 2; rows stay 4-aligned.
    const int height = (y + shelf + kPadding + 3) / 4 * 4;

    // The page can be created only now, because its height follows from the last shelf.
    Picture page(kPageWidth, height);
    using Json = nlohmann::ordered_json;
    Json sprites = Json::object();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        page.Place(pictures[i], places[i].x, places[i].y);
        Json sprite{{"rect", {places[i].x, places[i].y, pictures[i].Width(), pictures[i].Height()}}};
        // The pivot is written only when it is off centre, so a reader of the atlas has to take a
        // missing one as the middle.
        if (entries[i].pivotY != 0.5f)
            sprite["pivot"] = {0.5, std::round(entries[i].pivotY * 1000.0f) / 1000.0f};
        // Sprites are keyed by name, so names must be unique: a repeated one would replace the
        // earlier rectangle.
        sprites[entries[i].spriteName.empty() ? entries[i].name : entries[i].spriteName] = sprite;
    }
    const Json looks = ProceduralLooks();
    // The looks go into the same object as the painted sprites and differ by having no "rect".
    // Their names must not clash with those above either.
    for (const auto& [name, look] : looks.items()) sprites[name] = look;

    Sheet sheet;
    sheet.width = kPageWidth;
    sheet.height = height;
    sheet.rgba = page.Rgba();
    // The ordered JSON type keeps keys in the order they were inserted, so unchanged art gives
    // unchanged text.
    Json atlas{{"page", std::string("UI/") + kAtlasName + ".png"},
               {"pageSize", {kPageWidth, height}},
               {"sprites", sprites}};
    sheet.atlasJson = atlas.dump(2) + "\n";
    return sheet;
}

std::string EncodePng(const Sheet& sheet) {
    std::string bytes;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            // The library wants a plain function pointer, so the lambda captures nothing and gets
            // the string through the context pointer. The last argument of the call is the row
            // length in bytes, four per pixel. If encoding fails, nothing is appended and the
            // result stays empty.
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &bytes, sheet.width, sheet.height, 4, sheet.rgba.data(), sheet.width * 4);
    return bytes;
}

}  // namespace uiart
