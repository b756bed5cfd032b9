#pragma once
// The loading scene "LOADING", built in code: a warm backdrop with the game's name and a truck,
// the loading bar and its "LOADING." text, and the controller that fills them.
namespace rt {
class Scene;
}
class LoadingController;

// Builds the scene into `scene`; returns its controller, which starts at the scene's first frame.
LoadingController& BuildLoadingScene(rt::Scene& scene);
