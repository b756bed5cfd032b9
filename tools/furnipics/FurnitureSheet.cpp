/*
 * Turns the list of piece names into one page of pictures and the JSON that locates them. The
 * names are read and checked first, since their count fixes the page size. One scene, camera and
 * render texture then serve all the pieces in turn: a piece is placed, framed, rendered, read
 * back, shrunk and switched off before the next is placed. Its picture and the silhouette made
 * from it are pasted into neighbouring cells, and their rectangles are recorded under the sprite
 * names. Failures leave as exceptions, so a caller never receives a half-drawn sheet.
 */
#include "FurnitureSheet.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>

#include "pages/FurniturePictures.h"
#include "runtime/Assets.h"
#include "runtime/Camera.h"
#include "runtime/Environment.h"
#include "runtime/Framing.h"
#include "runtime/Light.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/gl/GlRenderer.h"
#include "runtime/gl/Stage.h"

namespace furnipics {

namespace {

using rt::Vec3;

constexpr int kSize = FurniturePictures::kPictureSize;
// The gap is counted on both sides, so two neighbouring pictures lie 2 * kGap pixels apart.
constexpr int kCell = kSize + 2 * kGap;
// The game's light on the pieces: its sun, and its sky and ground ambient.
const Vec3 kSunEulerAngles{52.0f, 28.0f, 0.0f};
constexpr float kSunIntensity = 0.66f;
const Vec3 kAmbientSky{0.50f, 0.52f, 0.58f};
const Vec3 kAmbientGround{0.46f, 0.41f, 0.36f};
// Seen as a player sees a piece lying in the book: from the front left, a little from above.
const rt::StageView kView{-32.0f, 24.0f, 26.0f, 1.02f};
// A warm ink, as a piece's shadow on the book's paper.
const glm::vec3 kSilhouetteColour{0.45f, 0.35f, 0.26f};
constexpr float kSilhouetteAlpha = 0.9f;

// Returns the names in file order, which decides the cells they get. Throws on the first entry
// that is not a string, is empty or holds a slash.
std::vector<std::string> Catalogue() {
    const std::string path = "GameData/Furniture";
    // The last argument turns parse exceptions off. Malformed text gives a discarded value, which
    // is not an array, so the test below reports it with the path.
    const nlohmann::json list = nlohmann::json::parse(rt::Assets::LoadText(path), nullptr, false);
    if (!list.is_array()) throw rt::AssetError(path + ": not a JSON array of names");
    std::vector<std::string> names;
    for (const auto& name : list) {
        if (!name.is_string() || name.get<std::string>().empty())
            throw rt::AssetError(path + ": every piece needs a name");
        const std::string text = name.get<std::string>();
        // The atlas cuts a sprite reference at its last slash.
        if (text.find('/') != std::string::npos)
            throw rt::AssetError(path + ": \"" + text + "\" holds a '/'");
        names.push_back(text);
    }
    return names;
}

// Sun and ambient sit on one node that stays in the scene, so all the pieces are lit alike. The
// ground is not drawn, as it would fill pixels that should stay transparent.
void Light(rt::Scene& scene) {
    rt::Node* node = scene.CreateNode("Sun");
    node->SetEulerAngles(kSunEulerAngles);
    node->AddComponent<rt::Light>()->intensity = kSunIntensity;
    auto* environment = node->AddComponent<rt::Environment>();
    environment->ambientSky = kAmbientSky;
    environment->ambientGround = kAmbientGround;
    environment->drawGround = false;
}

// Copies row by row, since page and picture differ in width. Nothing is clipped: the caller must
// see that the picture fits at left, top.
void Paste(rt::Picture& page, const rt::Picture& picture, int left, int top) {
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(y) * picture.width * 4,
                    picture.width * 4,
                    page.rgba.begin() + (static_cast<std::ptrdiff_t>(top + y) * page.width + left) * 4);
}

nlohmann::ordered_json SpriteRect(int left, int top) {
    return {{"rect", {left, top, kSize, kSize}}};
}

}  // namespace

// Averages blocks of factor by factor pixels; the factor must be at least 1, and leftover columns
// or rows at the edge are dropped. Averaging happens while the colour is premultiplied, so
// transparent samples do not darken an edge. With factor 2, one opaque red sample and three clear
// ones average to 63.75 in red and alpha; dividing by alpha restores red 255, and alpha rounds to
// 64.
rt::Picture Shrink(const rt::Picture& drawn, int factor) {
    rt::Picture out;
    out.width = drawn.width / factor;
    out.height = drawn.height / factor;
    out.rgba.assign(static_cast<std::size_t>(out.width) * out.height * 4, 0);
    const float samples = static_cast<float>(factor * factor);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            glm::vec4 sum(0.0f);
            for (int dy = 0; dy < factor; ++dy)
                for (int dx = 0; dx < factor; ++dx)
                    sum += glm::vec4(drawn.At(x * factor + dx, y * factor + dy));
            sum /= samples;
            // Premultiplied in, straight out.
            const float a = sum.a;
            // A fully transparent block has no colour to restore, and the test avoids a division
            // by zero.
            const glm::vec3 colour = a > 0.0f ? glm::vec3(sum) * (255.0f / a) : glm::vec3(0.0f);
            std::uint8_t* p = &out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4];
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::clamp(std::lround(colour[c]), 0L, 255L));
            p[3] = static_cast<std::uint8_t>(std::clamp(std::lround(a), 0L, 255L));
        }
    return out;
}

// Overwrites the colour of all pixels, clear ones included, and scales alpha by kSilhouetteAlpha:
// 200 becomes 180, and 0 stays 0, so the outline is kept.
rt::Picture Silhouette(const rt::Picture& picture) {
    rt::Picture out = picture;
    for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
        for (int c = 0; c < 3; ++c)
            out.rgba[i + c] = static_cast<std::uint8_t>(std::lround(kSilhouetteColour[c] * 255.0f));
        out.rgba[i + 3] = static_cast<std::uint8_t>(std::lround(picture.rgba[i + 3] * kSilhouetteAlpha));
    }
    return out;
}

Sheet DrawFurnitureSheet() {
    Sheet sheet;
    sheet.names = Catalogue();
    const int count = static_cast<int>(sheet.names.size()) * 2;
    // Rounds up: 5 names need 10 cells, and (10 + 7) / 8 gives 2 rows. An empty catalogue gives 0
    // rows, which the max below raises to one blank row.
    const int rows = (count + kColumns - 1) / kColumns;
    sheet.page.width = kColumns * kCell;
    sheet.page.height = std::max(rows, 1) * kCell;
    sheet.page.rgba.assign(static_cast<std::size_t>(sheet.page.width) * sheet.page.height * 4, 0);

    rt::GlRenderer renderer;
    rt::Scene scene("FurniturePictures");
    Light(scene);
    rt::Camera* camera = rt::AddStageCamera(scene);
    camera->clearFlags = rt::CameraClearFlags::SolidColor;
    // All zero is transparent in premultiplied form too, so Shrink finds alpha 0 around the piece.
    camera->backgroundColor = rt::Vec4(0.0f);
    auto texture = std::make_shared<rt::RenderTexture>(kSize * kSupersample, kSize * kSupersample);
    camera->targetTexture = texture;

    nlohmann::ordered_json sprites = nlohmann::ordered_json::object();
    for (std::size_t i = 0; i < sheet.names.size(); ++i) {
        const std::string& name = sheet.names[i];
        rt::Node* piece = rt::PlaceOnStage(scene, "Prefabs/Cubes/" + name);
        if (!rt::FrameNode(*camera, *piece, kView))
            throw rt::AssetError("Prefabs/Cubes/" + name + " shows no meshes");
        renderer.Render(scene, *camera);
        const rt::Picture picture = Shrink(renderer.ReadTexture(*texture), kSupersample);
        // Earlier pieces stay in the scene, so this one is switched off once read back, or it
        // would show in the next picture.
        piece->SetActive(false);
        for (const bool owned : {true, false}) {
            // Piece 4 gets indices 8 and 9: row 1, columns 0 and 1. As kColumns is even, a picture
            // and its silhouette share a row.
            const int index = static_cast<int>(i) * 2 + (owned ? 0 : 1);
            const int left = (index % kColumns) * kCell + kGap, top = (index / kColumns) * kCell + kGap;
            Paste(sheet.page, owned ? picture : Silhouette(picture), left, top);
            sprites[FurniturePictures::SpriteName(name, owned)] = SpriteRect(left, top);
        }
    }
    nlohmann::ordered_json atlas;
    atlas["page"] = std::string("UI/") + kAtlasName + ".png";
    atlas["pageSize"] = {sheet.page.width, sheet.page.height};
    atlas["sprites"] = sprites;
    // The ordered JSON type keeps insertion order, so an unchanged catalogue and layout give the
    // same text, which a byte comparison relies on.
    sheet.atlasJson = atlas.dump(2) + "\n";
    return sheet;
}

}  // namespace furnipics
