// The shipped furniture pictures: a picture and a silhouette for every piece of the catalogue,
// each a whole piece inside its own clear square of the page.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "pages/FurniturePictures.h"
#include "runtime/Assets.h"
#include "runtime/gl/Picture.h"
#include "runtime/ui/SpriteAtlas.h"

namespace {

class FurniturePicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root must be set before the catalogue is loaded through it, and the cache cleared so
        // that no atlas from an earlier test is reused.
        rt::Assets::SetRoot(TRUCKLOAD_TEST_ASSETS);
        rt::ui::SpriteAtlas::ClearCache();
        for (const auto& name : nlohmann::json::parse(rt::Assets::LoadText("GameData/Furniture")))
            catalogue.push_back(name.get<std::string>());
        std::string error;
        page = rt::Picture::ReadPng(std::string(TRUCKLOAD_TEST_ASSETS) + "/UI/Furniture.png", &error);
        // A fatal failure here keeps the test body from running, so the tests can rely on a
        // decoded page.
        ASSERT_FALSE(page.Empty()) << error;
    }

    // The sprite's pixel (x, y) from its top-left corner.
    glm::u8vec4 At(const rt::ui::Sprite& sprite, int x, int y) const {
        // Adds the sprite's corner on the page, so x and y run from 0 to the picture size less
        // one.
        return page.At(static_cast<int>(sprite.pixelRect.min.x) + x,
                       static_cast<int>(sprite.pixelRect.min.y) + y);
    }

    std::vector<std::string> catalogue;
    rt::Picture page;
};

TEST_F(FurniturePicturesTest, EveryPieceHasItsPictureAndSilhouette) {
    ASSERT_FALSE(catalogue.empty());
    const rt::ui::SpriteAtlas& atlas = rt::ui::SpriteAtlas::Load(FurniturePictures::kAtlas);
    for (const std::string& name : catalogue)
        for (const bool owned : {true, false}) {
            const rt::ui::Sprite* sprite = rt::ui::SpriteAtlas::Find(FurniturePictures::Sprite(name, owned));
            ASSERT_NE(sprite, nullptr) << name << (owned ? "" : " (silhouette)");
            // The lookup by full name and the one through the loaded atlas must give the same
            // object, not just equal sprites.
            EXPECT_EQ(sprite, atlas.GetSprite(FurniturePictures::SpriteName(name, owned)));
            EXPECT_EQ(sprite->nativeSize, rt::Vec2(static_cast<float>(FurniturePictures::kPictureSize)))
                << name;
        }
}

TEST_F(FurniturePicturesTest, EachPictureIsAWholePieceAndItsSilhouetteHasItsShape) {
    const int size = FurniturePictures::kPictureSize;
    for (const std::string& name : catalogue) {
        const rt::ui::Sprite& picture = *rt::ui::SpriteAtlas::Find(FurniturePictures::Sprite(name));
        const rt::ui::Sprite& shadow = *rt::ui::SpriteAtlas::Find(FurniturePictures::Sprite(name, false));
        int opaque = 0, edge = 0;
        std::optional<glm::u8vec3> ink;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const glm::u8vec4 p = At(picture, x, y), s = At(shadow, x, y);
                opaque += p.a == 255;
                if ((x == 0 || y == 0 || x == size - 1 || y == size - 1) && p.a > 0) ++edge;
                // The silhouette is the picture at nine tenths of its alpha: 255 gives 229.5, and
                // the tolerance of 1 takes either rounding.
                ASSERT_NEAR(s.a, p.a * 0.9f, 1.0f) << name << " at " << x << "," << y;
                // A fully clear pixel shows no colour, so only visible ones are compared; the
                // first of them sets the ink for the rest.
                if (s.a == 0) continue;
                if (!ink) ink = glm::u8vec3(s);
                ASSERT_EQ(glm::u8vec3(s), *ink) << name << ": a silhouette is of one colour";
            }
        // At least a tenth of the square must be fully opaque, so an empty or merely faint picture
        // fails.
        EXPECT_GT(opaque, size * size / 10) << name << " is drawn";
        // Even the faintest pixel on the border counts, as it suggests that the piece runs on
        // beyond its square.
        EXPECT_EQ(edge, 0) << name << " is cut at its square's edge";
    }
}

}  // namespace
