#pragma once
// A full-screen "Loading" card with a progress bar, over everything, while a level opens. Shown in the
// frame that asks for the load (so that frame already says what is coming), it stays up through the new
// scene's first frame (meshes uploaded and shaders built while it covers them) and goes the frame after.
// Progress: the request (0.15), the scene read and started (0.85), its first frame drawn (1, then gone).
// Kept across scene loads; one per engine.
#include "engine/scene/Behaviour.h"
#include <string>

namespace crumple {

class Image;
class Scene;
class Text;

class LoadingScreen : public Behaviour {
    CRUMPLE_COMPONENT(LoadingScreen)
public:
    static constexpr int kSortingOrder = 2000;

    // Shows the screen for the scene about to open (its name on the card).
    static void Show(const std::string& sceneName);
    // The running engine's loading screen, or null when none was shown yet.
    static LoadingScreen* Current();

    bool shown() const;
    float progress() const { return progress_; }

    void Awake() override;
    void Update() override;

private:
    void Begin(const std::string& sceneName);
    void SetProgress(float value);

    Ref<GameObject> card_;
    Ref<Text> title_;
    Ref<Image> bar_;
    const Scene* from_ = nullptr; // the scene that asked; another active scene means the load happened
    int framesSinceLoad_ = -1;
    float progress_ = 0.0f;
};

} // namespace crumple
