#pragma once
// Draws a scene through a camera. The window back end draws with the GPU; the headless renderer
// only counts the enabled meshes that fall in the camera's view.
namespace rt {

class Scene;
class Camera;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(Scene& scene, const Camera& camera) = 0;
};

class HeadlessRenderer final : public Renderer {
public:
    void Render(Scene& scene, const Camera& camera) override;
    int lastDrawCount = 0;
    int frames = 0;
};

}  // namespace rt
