// The draw list: order by canvas sort order and hierarchy, masks, colours and geometry.
#include "UiFixture.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/DrawList.h"
#include "runtime/ui/Mask.h"
#include "runtime/ui/UIParticles.h"

namespace uitest {
namespace {

using rt::Vec2;
using rt::ui::DrawKind;

// "Name:Kind" for each command, PopClip as "pop".
std::vector<std::string> Sequence(const rt::ui::DrawList& list) {
    std::vector<std::string> out;
    for (const auto& c : list.commands) {
        switch (c.kind) {
            case DrawKind::PopClip:
                // A pop is written without a node name, so only its depth ties it to its push:
                // "pop2" closes the ":push2" before it.
                out.push_back("pop" + std::to_string(c.clipDepth));
                break;
            case DrawKind::PushClip:
                out.push_back(c.node->Name() + ":push" + std::to_string(c.clipDepth));
                break;
            default:
                // Images, raw images, texts and particles all come out as the bare node name, so a
                // test that cares about the kind has to look the command up with Find.
                out.push_back(c.node->Name());
        }
    }
    return out;
}

TEST_F(UiTest, CanvasesDrawBySortOrderAndAPageViewSitsBetweenBackgroundAndButtons) {
    // The page: a background, its 3D view in a nested canvas, buttons over it.
    Box(canvasNode, "Background", {1080, 1920})->AddComponent<rt::Image>();
    rt::Node* view = Box(canvasNode, "TurntableView", {800, 800});
    auto* raw = view->AddComponent<rt::RawImage>();
    // The number only has to arrive unchanged in the RawImage command, which is checked after the
    // build.
    raw->texture = 7;
    int clicks = 0;
    ButtonAt(canvasNode, "Claim", {300, 120}, {0, -600}, &clicks);
    // A popup canvas made earlier in the scene but sorted in front, and a backdrop behind all.
    rt::Node* popup = scene.CreateNode("Popup");
    popup->AddComponent<rt::Canvas>()->sortOrder = 10;
    Box(popup, "PopupPanel", {600, 400})->AddComponent<rt::Image>();
    rt::Node* backdrop = scene.CreateNode("Backdrop");
    backdrop->AddComponent<rt::Canvas>()->sortOrder = -10;
    Box(backdrop, "Sky", {1080, 1920})->AddComponent<rt::Image>();

    rt::ui::DrawList list;
    rt::ui::BuildDrawList(scene, list);
    EXPECT_EQ(Sequence(list),
              (std::vector<std::string>{"Sky", "Background", "TurntableView", "Claim", "PopupPanel"}));
    const auto* rawCommand = list.Find(view, DrawKind::RawImage);
    ASSERT_NE(rawCommand, nullptr);
    EXPECT_EQ(rawCommand->texture, 7u);

    // A nested canvas with its own sorting moves the 3D view in front of everything.
    auto* nested = view->AddComponent<rt::Canvas>();
    // Until now the view had no canvas and drew in hierarchy order, between its siblings
    // Background and Claim. With overrideSorting its sortOrder counts against the other canvases:
    // 20 is above the popup's 10, so it comes last.
    nested->overrideSorting = true;
    nested->sortOrder = 20;
    // The same list is passed in again and the whole sequence is compared, so a build must replace
    // the earlier commands, not append to them.
    rt::ui::BuildDrawList(scene, list);
    EXPECT_EQ(Sequence(list),
              (std::vector<std::string>{"Sky", "Background", "Claim", "PopupPanel", "TurntableView"}));
}

TEST_F(UiTest, MasksWrapTheirSubtreeAndNest) {
    rt::Node* viewport = Box(canvasNode, "Viewport", {800, 1000});
    viewport->AddComponent<rt::Image>();
    viewport->AddComponent<rt::RectMask>();
    // Offset by 200 and 300 high, the slot reaches 350 above the viewport's centre, within its
    // half-height of 500, so the mask leaves it in view.
    rt::Node* slot = Box(viewport, "Slot", {700, 300}, {0, 200});
    slot->AddComponent<rt::Image>();
    rt::Node* truck = Box(slot, "Truck", {192, 128});
    auto* outline = truck->AddComponent<rt::Image>();
    outline->sprite = "UI/Common/TruckSilhouette";
    truck->AddComponent<rt::SpriteMask>();
    Box(truck, "Water", {192, 128}, {0, -40})->AddComponent<rt::Image>();
    Box(viewport, "After", {100, 100})->AddComponent<rt::Image>();
    Box(canvasNode, "Outside", {100, 100})->AddComponent<rt::Image>();

    rt::ui::DrawList list;
    rt::ui::BuildDrawList(scene, list);
    // The viewport's own picture comes before its push, so it is not clipped by its own mask.
    // Truck has a push but no picture, because a SpriteMask hides its graphic unless told
    // otherwise. After follows pop2 but precedes pop1, so it is clipped by the viewport alone, and
    // Outside by nothing.
    EXPECT_EQ(Sequence(list), (std::vector<std::string>{"Viewport", "Viewport:push1", "Slot", "Truck:push2",
                                                        "Water", "pop2", "After", "pop1", "Outside"}));
    const auto* push = list.Find(truck, DrawKind::PushClip);
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->clip, rt::ui::ClipKind::Sprite);
    ASSERT_NE(push->sprite, nullptr);
    EXPECT_EQ(push->sprite->name, "TruckSilhouette");

    truck->GetComponent<rt::SpriteMask>()->showMaskGraphic = true;
    rt::ui::BuildDrawList(scene, list);
    // Index 3 held "Truck:push2" in the first build. Now the truck's picture takes that place,
    // drawn ahead of its clip just as the viewport's is.
    EXPECT_EQ(Sequence(list)[3], "Truck");
}

TEST_F(UiTest, CommandsCarryColourTintFillAndScreenGeometry) {
    // Half of the 1080 × 1920 canvas in each direction, so one canvas unit is half a pixel.
    // Pointer positions below are in these pixels: {270, 480} is the centre, where the button
    // lies.
    rt::Screen::Set(540, 960);
    rt::Node* page = Box(canvasNode, "Page", {1080, 1920});
    page->AddComponent<rt::CanvasGroup>()->alpha = 0.5f;
    int clicks = 0;
    rt::Button* button = ButtonAt(page, "Button", {400, 200}, {0, 0}, &clicks);
    auto* image = button->GetNode().GetComponent<rt::Image>();
    image->color = {1.0f, 0.5f, 0.25f, 0.8f};
    image->sprite = "UI/Common/Button";
    image->SetFillAmount(0.25f);
    button->GetNode().SetLocalScale(rt::Vec3(1.5f, 1.5f, 1.0f));
    rt::Node* labelNode = Box(&button->GetNode(), "Label", {400, 200});
    auto* label = labelNode->AddComponent<rt::Text>();
    label->text = "PLAY";
    label->fontSize = 60.0f;

    // The press is held until the end of the test, so the button wears its pressed tint in the
    // builds that follow.
    rt::Input::FeedPointerDown({270, 480});
    Step();
    rt::ui::DrawList list;
    rt::ui::BuildDrawList(scene, list);
    const auto* c = list.Find(&button->GetNode(), DrawKind::Image);
    ASSERT_NE(c, nullptr);
    const rt::Vec4 pressed = button->pressedColor;
    EXPECT_NEAR(c->color.r, 1.0f * pressed.r, 1e-5f);
    EXPECT_NEAR(c->color.g, 0.5f * pressed.g, 1e-5f);
    // The image's 0.8 times the page group's 0.5 gives 0.4; the pressed tint adds no factor here.
    EXPECT_NEAR(c->color.a, 0.8f * 0.5f, 1e-5f);
    EXPECT_EQ(c->fillAmount, 0.25f);
    ASSERT_NE(c->sprite, nullptr);
    EXPECT_EQ(c->style.cornerRadius, 40.0f);
    // The node's scale is already in the bounds: 400 × 1.5 = 600 canvas units, which the half-size
    // screen turns into 300 pixels.
    EXPECT_NEAR(c->bounds.size.x, 600.0f, 1e-3f);
    EXPECT_NEAR(c->screenBounds.size.x, 300.0f, 1e-3f);  // half-size screen
    EXPECT_NEAR(c->screenBounds.Center().x, 270.0f, 1e-3f);
    // Node scale 1.5 times 0.5 pixels per unit. Only the product is checked, and the text's pixel
    // size below uses the same 0.75: 60 becomes 45.
    EXPECT_NEAR(c->scale * c->pixelsPerUnit, 0.75f, 1e-5f);

    const auto* t = list.Find(labelNode, DrawKind::Text);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->lines.size(), 1u);
    EXPECT_EQ(t->lines[0].text, "PLAY");
    EXPECT_NEAR(t->pixelSize, 60.0f * 0.75f, 1e-4f);
    // The origin is the line's left end, so adding half the width gives its middle, expected at
    // half of the 1080 canvas width.
    EXPECT_NEAR(t->lines[0].origin.x + t->lines[0].width * 0.5f, 540.0f, 0.5f);  // centred
    EXPECT_NEAR(t->lines[0].screenOrigin.x, t->lines[0].origin.x * 0.5f, 1e-3f);

    // A picture kept in proportion sits centred in its rectangle.
    rt::Node* truck = Box(canvasNode, "Truck", {400, 400});
    auto* truckImage = truck->AddComponent<rt::Image>();
    truckImage->sprite = "UI/Common/TruckSilhouette";  // 192 × 128
    truckImage->preserveAspect = true;
    rt::ui::BuildDrawList(scene, list);
    const auto* fitted = list.Find(truck, DrawKind::Image);
    ASSERT_NE(fitted, nullptr);
    EXPECT_NEAR(fitted->bounds.size.x, 400.0f, 1e-3f);
    // The width is the tighter side: 400 wide leaves a height of about 266.7, with the spare space
    // split evenly above and below the centre at 960.
    EXPECT_NEAR(fitted->bounds.size.y, 400.0f * 128.0f / 192.0f, 1e-3f);
    EXPECT_NEAR(fitted->bounds.Center().y, 960.0f, 1e-3f);

    // Transparent graphics and disabled ones draw nothing.
    label->SetAlpha(0.0f);
    // This switches off the image component, not the node, so the label below it has to vanish
    // through its own zero alpha.
    image->SetEnabled(false);
    rt::ui::BuildDrawList(scene, list);
    EXPECT_EQ(list.Find(labelNode, DrawKind::Text), nullptr);
    EXPECT_EQ(list.Find(&button->GetNode(), DrawKind::Image), nullptr);
    rt::Input::FeedPointerUp({270, 480});
    Step();
}

// A caption's word fades with the picture behind it when the picture passes its alpha on.
TEST_F(UiTest, AnImagePassesItsAlphaToItsChildrenWhenItSaysSo) {
    auto* burst = Box(canvasNode, "Burst", {400, 300})->AddComponent<rt::Image>();
    burst->color.a = 0.25f;
    auto* word = Box(&burst->GetNode(), "Word", {400, 300})->AddComponent<rt::Text>();
    word->text = "CLUNK!";
    rt::ui::DrawList list;
    rt::ui::BuildDrawList(scene, list);
    EXPECT_FLOAT_EQ(list.Find(&word->GetNode(), DrawKind::Text)->color.a, 1.0f);
    burst->alphaToChildren = true;
    rt::ui::BuildDrawList(scene, list);
    EXPECT_FLOAT_EQ(list.Find(&word->GetNode(), DrawKind::Text)->color.a, 0.25f);
    // Applying the alpha to the image as well as its children would give 0.25 × 0.25 = 0.0625
    // here.
    EXPECT_FLOAT_EQ(list.Find(&burst->GetNode(), DrawKind::Image)->color.a, 0.25f) << "not twice on itself";
}

TEST_F(UiTest, ParticlesBurstInCanvasSpaceAndFadeAway) {
    rt::Node* finger = Box(canvasNode, "Finger", {100, 100}, {200, 300});
    auto* sparks = finger->AddComponent<rt::UIParticles>();
    sparks->sprite = "UI/Common/Spark";
    sparks->burstCount = 8;
    sparks->Play();
    ASSERT_EQ(sparks->Particles().size(), 8u);
    // A copy, because the steps below move the live particles on and the starting velocities are
    // needed again for the twin.
    const std::vector<rt::UIParticle> thrown = sparks->Particles();
    // The canvas centre (540, 960) plus the finger's offset (200, 300).
    EXPECT_EQ(sparks->Particles()[0].position, Vec2(740, 1260));
    finger->SetLocalPosition({0, 0, 0});  // the burst stays where it was thrown
    Step(3);
    rt::ui::DrawList list;
    rt::ui::BuildDrawList(scene, list);
    const auto* c = list.Find(finger, DrawKind::Particles);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->particles.size(), 8u);
    // Measured from the throwing point, not from where the finger is now. Three frames are enough
    // to travel and begin fading, while all eight are still alive.
    EXPECT_GT(glm::length(c->particles[0].position - Vec2(740, 1260)), 10.0f);
    EXPECT_LT(c->particles[0].color.a, 1.0f);
    EXPECT_EQ(c->sprite->name, "Spark");

    // The same seed throws the same burst.
    rt::Node* twin = Box(canvasNode, "Twin", {100, 100}, {200, 300});
    auto* same = twin->AddComponent<rt::UIParticles>();
    same->burstCount = 8;
    same->Play();
    // Compared exactly with the copy taken at the throw, since the first burst has already been
    // stepped.
    EXPECT_EQ(same->Particles()[3].velocity, thrown[3].velocity);
    Step(30);
    EXPECT_FALSE(sparks->IsAlive());
}

}  // namespace
}  // namespace uitest
