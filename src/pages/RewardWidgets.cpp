/*
 * Assembles the widgets reward pages share from UiKit's basic images, labels and buttons. Each
 * builder attaches its parts under the given parent and returns the piece a page goes on to use,
 * such as the counter's amount or the button to wire up. Sizes inside a widget follow from one
 * given measure where possible, so it scales as a whole. The turning parts share AddTurn, which
 * starts them through a default clip.
 */
#include "pages/RewardWidgets.h"

#include "pages/RewardVideo.h"
#include "runtime/Graphic.h"
#include "runtime/Node.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UIAnimation.h"
#include "runtime/ui/UIParticles.h"

namespace RewardWidgets {

namespace {

using rt::Vec2;
using rt::Vec4;

constexpr float kMarkerSize = 84.0f;
constexpr float kMarkerTurnSeconds = 1.2f;
constexpr float kRaysTurnSeconds = 12.0f;

// An endless turn of the node about the view axis.
void AddTurn(rt::Node& node, const std::string& clipName, float seconds, float degrees) {
    rt::UIAnimationClip turn;
    turn.name = clipName;
    turn.length = seconds;
    turn.loops = -1;
    // Two keys give a steady turn; the sign of the degrees sets the direction. Whole multiples of
    // 360 make the end match the start, so the loop shows no jump.
    turn.tracks.push_back({"",
                           rt::UIAnimationProperty::Rotation,
                           {{0.0f, Vec4(0.0f)}, {seconds, Vec4(0.0f, 0.0f, degrees, 0.0f)}}});
    auto* animation = node.AddComponent<rt::UIAnimation>();
    animation->AddClip(turn);
    animation->defaultClip = clipName;
}

}  // namespace

Counter CoinCounter(rt::Node& parent, std::string name, Vec2 anchor, Vec2 at, float height) {
    Counter counter;
    // Every measure is a share of the height: at 110 the pill is 374 wide, the coin 115.5 across,
    // slightly taller than the pill, and the amount's box 209 wide.
    rt::Image* pill = UiKit::Image(parent, std::move(name), UiKit::Sprite("Badge"), {height * 3.4f, height},
                                   UiKit::kCream, anchor, at);
    // The pill is the parent of coin and amount, so moving or hiding the group takes both along.
    counter.group = &pill->GetNode();
    rt::Image* coin = UiKit::Image(*counter.group, "Coin", UiKit::Sprite("Coin"), Vec2(height * 1.05f),
                                   UiKit::kWhite, {0.0f, 0.5f}, {height * 0.25f, 0.0f});
    coin->raycastTarget = false;
    counter.icon = &coin->GetNode();
    counter.text = UiKit::Label(*counter.group, "Amount", "0", height * 0.56f, {height * 1.9f, height},
                                UiKit::kInk, {1.0f, 0.5f}, {-height * 0.2f, 0.0f});
    // Keeps a long amount on one line.
    counter.text->wrap = false;
    return counter;
}

rt::Button* VideoButton(rt::Node& parent, std::string name, const std::string& label, Vec2 anchor, Vec2 at,
                        Vec4 color, Vec2 size) {
    rt::Button* button =
        UiKit::WideButton(parent, std::move(name), label, "smart_display", anchor, at, color, size);
    // The name has to be kLoadMarker on a direct child of the button, because
    // RewardVideo::LoadMarker looks the badge up by it.
    rt::Image* badge = UiKit::Image(button->GetNode(), RewardVideo::kLoadMarker, UiKit::Sprite("RoundButton"),
                                    Vec2(kMarkerSize), UiKit::kTerracotta, {1.0f, 1.0f}, {-10.0f, -10.0f});
    badge->raycastTarget = false;
    rt::Text* hourglass = UiKit::Icon(badge->GetNode(), "Hourglass", "hourglass_top", kMarkerSize * 0.62f);
    // Only the hourglass turns, at 300 degrees per second, while the round badge behind it stays
    // still.
    AddTurn(hourglass->GetNode(), "wait", kMarkerTurnSeconds, -360.0f);
    // Starts hidden; the page shows it while a video is not loaded.
    badge->GetNode().SetActive(false);
    return button;
}

rt::Button* TextButton(rt::Node& parent, std::string name, const std::string& label, Vec2 anchor, Vec2 at,
                       Vec2 size) {
    // A copy, so that lowering the alpha leaves the shared white untouched.
    Vec4 faded = UiKit::kWhite;
    faded.a = 0.85f;
    rt::Text* text = UiKit::Label(parent, std::move(name), label, size.y * 0.5f, size, faded, anchor, at);
    text->wrap = false;
    // The button sits on the label's own node, so the touch area is the text's box of the given
    // size and there is no background.
    return text->GetNode().AddComponent<rt::Button>();
}

rt::Image* Dim(rt::Node& parent, float alpha) {
    rt::Image* dim = UiKit::Fill(parent, "Dim")->AddComponent<rt::Image>();
    dim->sprite = UiKit::Sprite("Shade");
    // A white tint keeps the sprite's own colours, leaving alpha alone to set how strongly the
    // page behind is dimmed.
    dim->color = Vec4(1.0f, 1.0f, 1.0f, alpha);
    return dim;
}

rt::Node* Rays(rt::Node& parent, std::string name, float diameter, Vec2 anchor, Vec2 at) {
    rt::Node* root = UiKit::Rect(parent, std::move(name), Vec2(diameter), anchor, at);
    rt::Image* rays = UiKit::Image(*root, "Rays", UiKit::Sprite("Rays"), Vec2(diameter), UiKit::kWhite);
    rays->raycastTarget = false;
    // Turns the image's node and not the root, which carries the sparks; 12 seconds a turn is 30
    // degrees per second.
    AddTurn(rays->GetNode(), "turn", kRaysTurnSeconds, -360.0f);
    auto* sparks = root->AddComponent<rt::UIParticles>();
    sparks->sprite = "UI/Common/Spark";
    sparks->burstCount = 16;
    sparks->lifetime = 0.9f;
    sparks->speedMin = 260.0f;
    sparks->speedMax = 620.0f;
    sparks->gravity = -500.0f;
    sparks->startSize = 54.0f;
    sparks->startColor = UiKit::kGold;
    sparks->endColor = Vec4(UiKit::kGold.r, UiKit::kGold.g, UiKit::kGold.b, 0.0f);
    sparks->playOnEnable = true;
    return root;
}

rt::Text* Heading(rt::Node& parent, std::string name, const std::string& text, Vec2 anchor, Vec2 at,
                  float fontSize, Vec4 color) {
    // The box is 1000 units wide and 1.4 times the font size high, so a size of 80 gets 112 units.
    // With wrapping off, a longer heading stays on one line.
    rt::Text* heading =
        UiKit::Label(parent, std::move(name), text, fontSize, {1000.0f, fontSize * 1.4f}, color, anchor, at);
    heading->wrap = false;
    return heading;
}

}  // namespace RewardWidgets
