/*
 * Keeps a running average of the frame time and writes it to a label that Create builds on a
 * separate canvas. Update handles the key first, then the average, and touches the label only
 * while it is shown. Hiding switches off the canvas node, not the node that carries the component,
 * so the key can bring the readout back.
 */
#include "util/FPSDesp.h"

#include <cmath>
#include <cstdio>

#include "runtime/Graphic.h"
#include "runtime/Input.h"
#include "runtime/Node.h"
#include "runtime/Scene.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"

namespace {

// The average starts at 0, so steady 20 ms frames read 2.0, 3.8, then 5.4 ms and the first rates
// shown are far too high.
constexpr float kSmoothing = 0.1f;
constexpr int kBandPercent = 2;
constexpr int kSortOrder = 1000;
const rt::Vec4 kTextColor{0.0f, 0.0f, 0.5f, 1.0f};

}  // namespace

FPSDesp* FPSDesp::Create(rt::Scene& scene, bool shown) {
    rt::Node* root = scene.CreateNode("FPSDesp");
    auto* readout = root->AddComponent<FPSDesp>();
    rt::Node* canvasNode = root->CreateChild("FPSCanvas");
    canvasNode->AddComponent<rt::Canvas>()->sortOrder = kSortOrder;
    rt::Node* band = canvasNode->CreateChild("Band");
    auto* rect = band->AddComponent<rt::RectTransform>();
    // Anchored to both top corners, the band takes the full width with a size delta of 0 in x.
    rect->SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    rect->SetPivot({0.0f, 1.0f});
    rect->SetAnchoredPosition(rt::Vec2(0.0f));
    readout->label_ = band->AddComponent<rt::Text>();
    readout->label_->alignment = rt::ui::TextAnchor::UpperLeft;
    readout->label_->color = kTextColor;
    readout->label_->wrap = false;
    readout->label_->text = Readout(0.0f);
    readout->band_ = canvasNode;
    readout->FitBand();
    readout->SetShown(shown);
    return readout;
}

std::string FPSDesp::Readout(float deltaTime) {
    // Before the first frame is timed there is no rate to show (it would be a division by zero).
    const float ms = deltaTime > 0.0f ? deltaTime * 1000.0f : 0.0f;
    const long fps = deltaTime > 0.0f ? std::lround(1.0f / deltaTime) : 0;
    char text[64];
    std::snprintf(text, sizeof(text), "%.1f ms (%ld fps)", static_cast<double>(ms), fps);
    return text;
}

bool FPSDesp::Shown() const {
    return band_ && band_->ActiveSelf();
}

void FPSDesp::SetShown(bool shown) {
    if (band_) band_->SetActive(shown);
}

// The band is 2 % of the screen's height in whole pixels, and the font as tall.
void FPSDesp::FitBand() {
    if (!label_) return;
    // Integer division drops the fraction: a height of 1334 gives 26 pixels. Dividing by the
    // canvas scale then turns pixels into canvas units.
    const int pixels = (rt::Screen::Height() * kBandPercent) / 100;
    const float units = static_cast<float>(pixels) / band_->GetComponent<rt::Canvas>()->ScaleFactor();
    auto* rect = label_->GetNode().GetComponent<rt::RectTransform>();
    rect->SetSizeDelta({0.0f, units});
    label_->fontSize = units;
}

void FPSDesp::Update(float frameSeconds) {
    if (rt::Input::GetKeyDown(kToggleKey)) SetShown(!Shown());
    // Averaged while hidden too, so the value is current when the readout appears.
    deltaTime += (frameSeconds - deltaTime) * kSmoothing;
    if (!Shown()) return;
    FitBand();
    label_->text = Readout(deltaTime);
}
