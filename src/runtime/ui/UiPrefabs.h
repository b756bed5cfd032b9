#pragma once
// The UI components as prefab components, so UI templates (a slot, a progress widget, a flying
// key) can be written as prefabs. Call RegisterPrefabComponents() once before instantiating.
//
//   "components": [
//     {"type": "RectTransform", "params": {"anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1],
//                                          "size": [300, 120], "position": [0, -40]}},
//     {"type": "Image", "params": {"sprite": "UI/Common/Button", "color": [1, 0.8, 0.2, 1], "fill": 1,
//                                  "raycastTarget": true, "nativeSize": false, "enabled": true}},
//     {"type": "Text", "params": {"text": "PLAY", "font": "Fonts/LeagueSpartan-Bold.otf", "size": 56,
//                                 "color": "#ffffff", "alignment": "MiddleCenter", "wrap": true}},
//     {"type": "Button", "params": {"interactable": true}},
//     {"type": "RawImage"}, {"type": "RectMask"}, {"type": "SpriteMask", "params": {"showMaskGraphic":
//     false}},
//     {"type": "CanvasGroup", "params": {"alpha": 1, "interactable": true, "blocksRaycasts": true}},
//     {"type": "UIParticles", "params": {"sprite": "UI/Common/Spark", "count": 12, "lifetime": 0.6}},
//     {"type": "Canvas", "params": {"sortOrder": 0, "overrideSorting": false}}]
//
// Every param is optional. List the RectTransform first: the node's prefab "position" then
// counts as its anchored position. A param of the wrong kind is an AssetError naming it.
namespace rt::ui {

void RegisterPrefabComponents();

}  // namespace rt::ui
