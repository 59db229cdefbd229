/*
 * Samples the player's car into ring buffers once per update and draws them, together with
 * editable fields and phase timings, as ImGui windows. The two halves run separately: AfterUpdate
 * fills series_, and the GL back-end calls Draw through the callback set in the constructor.
 * Tuning goes through JSON: the car's registered fields are written out, edited by widgets, and
 * the changed ones read back into the live component. Input and drawing stop while the overlay is
 * hidden or failed to start, but sampling does not.
 */
#include "apps/crumple/DevOverlay.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/render/GlBackend.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FieldRegistry.h"
#include "engine/scene/ReadContext.h"
#include "engine/scene/StepTimer.h"
#include "game/Scripts/GamePlay/GameController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Car/CarController.h"
#include "game/Scripts/GamePlay/VehicleComponents/Wheel.h"
#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

namespace crumple {
namespace {
// The game controller's car wins; without a controller or an assigned car, any CarController that
// is found serves. The result can be null, so callers check it.
CarController* PlayerCar() {
    if (GameController* game = GameController::Instance())
        if (CarController* car = game->PlayerCar1.get()) return car;
    return FindObjectOfType<CarController>();
}

// Edits the numbers and switches of a field's JSON form in place; true when one changed.
bool EditJson(const std::string& label, nlohmann::json& j) {
    if (j.is_boolean()) {
        bool v = j.get<bool>();
        if (!ImGui::Checkbox(label.c_str(), &v)) return false;
        j = v;
        return true;
    }
    // Tested before is_number, which is true for integers as well; the other order would turn
    // whole-number fields into floats.
    if (j.is_number_integer()) {
        int v = j.get<int>();
        if (!ImGui::DragInt(label.c_str(), &v)) return false;
        j = v;
        return true;
    }
    if (j.is_number()) {
        float v = j.get<float>();
        // Dragging moves a value by one percent of its size per pixel: 1500 goes in steps of 15.
        // The floor of 0.001 keeps a field at zero draggable. Equal minimum and maximum (0, 0)
        // mean no limits to ImGui.
        float speed = std::max(0.001f, std::fabs(v) * 0.01f);
        if (!ImGui::DragFloat(label.c_str(), &v, speed, 0.0f, 0.0f, "%.4g")) return false;
        j = v;
        return true;
    }
    if (!j.is_object()) return false; // references, curves and lists stay as authored
    bool changed = false;
    if (ImGui::TreeNode(label.c_str())) {
        // EditJson stands left of the ||, so members after a changed one are still drawn; the
        // other way round they would vanish for that frame.
        for (auto& [key, value] : j.items())
            changed = EditJson(key, value) || changed;
        ImGui::TreePop();
    }
    return changed;
}
// The widest field name of a field's JSON form, nested records included (their names sit one indent in).
float WidestLabel(const nlohmann::json& j, float indent) {
    float widest = 0.0f;
    if (!j.is_object()) return widest;
    for (auto& [key, value] : j.items()) {
        widest = std::max(widest, ImGui::CalcTextSize(key.c_str()).x + indent);
        // Each level adds one tree indent, so a short name nested deep can outrank a longer one at
        // the top.
        widest = std::max(widest, WidestLabel(value, indent + ImGui::GetTreeNodeToLabelSpacing()));
    }
    return widest;
}
} // namespace

// Overwrites the oldest sample and moves next on, from 299 back to 0, so next is the oldest slot
// once the buffer is full. NaN and infinity are stored as zero to keep the plot's range finite.
void DevOverlay::Series::Add(float v) {
    values[next] = std::isfinite(v) ? v : 0.0f;
    next = (next + 1) % kHistory;
}

DevOverlay::DevOverlay(GlBackend& gl, const StepTimer* timer) : gl_(gl), timer_(timer) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr; // nothing written beside the game
    ImGui::StyleColorsDark();
    // Both back-ends attach to the current ImGui context, so it has to be created first.
    ready_ = ImGui_ImplSDL2_InitForOpenGL(gl.window().sdlWindow(), SDL_GL_GetCurrentContext()) &&
             renderer_.Init(gl.window().isGles());
    if (!ready_) Log::Error("Developer overlay: could not start; F1 does nothing");
    gl_.SetAfterOverlay([this]() { Draw(); });
}

DevOverlay::~DevOverlay() {
    // The callback holds this, so it is cleared before anything it draws with is torn down. The
    // back-end must still be alive here.
    gl_.SetAfterOverlay({});
    if (ready_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
}

bool DevOverlay::HandleEvent(const SDL_Event& e) {
    if (!ready_ || !visible_) return false;
    // ImGui sees every event while shown, pointer motion included, since hovering depends on it;
    // motion itself is never claimed from the game.
    ImGui_ImplSDL2_ProcessEvent(&e);
    ImGuiIO& io = ImGui::GetIO();
    bool mouse = e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEWHEEL;
    bool keys = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT;
    return (mouse && io.WantCaptureMouse) || (keys && io.WantCaptureKeyboard);
}

// Creates a zero-filled series on first use. The reference holds only until the next new name,
// because push_back may move the vector's elements; callers use it at once.
DevOverlay::Series& DevOverlay::SeriesNamed(const std::string& name) {
    for (Series& s : series_)
        if (s.name == name) return s;
    series_.push_back({name});
    return series_.back();
}

void DevOverlay::AfterUpdate() {
    if (Input::GetKeyDown(KeyCode::F1)) {
        visible_ = !visible_;
        Log::Info("Developer overlay {0} (F1)", visible_ ? "shown" : "hidden");
    }
    CarController* car = PlayerCar();
    if (!car) return;
    // Metres per second to km/h: 10 becomes 36.
    SeriesNamed("speed km/h").Add(car->CurrentSpeed() * 3.6f);
    SeriesNamed("engine rpm").Add(car->EngineRPM());
    SeriesNamed("steer deg").Add(car->CurrentSteerAngle());
    for (size_t i = 0; i < car->Wheels.size(); ++i) {
        Wheel* w = car->Wheels[i].get();
        if (!w) continue;
        // The wheel's name is part of the series key, so wheels need distinct names to get plots
        // of their own.
        std::string n = w->name();
        SeriesNamed(n + " forward slip").Add(w->CurrentForwardSlip());
        SeriesNamed(n + " sideways slip").Add(w->CurrentSidewaysSlip());
        SeriesNamed(n + " suspension").Add(w->SuspensionPos());
    }
}

void DevOverlay::Draw() {
    if (!ready_ || !visible_) return;
    // The SDL half comes first because it supplies the display size, time and mouse state that
    // ImGui::NewFrame reads.
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    if (CarController* car = PlayerCar()) {
        DrawCar(*car);
        DrawTuning(*car);
    }
    DrawTimings();
    ImGui::Render();
    renderer_.Render(ImGui::GetDrawData());
    // Logged for the first drawn frame only, as proof that drawing works without filling the log.
    if (!reportedDraw_) Log::Info("Developer overlay drew {0} vertices", ImGui::GetDrawData()->TotalVtxCount);
    reportedDraw_ = true;
}

void DevOverlay::DrawCar(CarController& car) {
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(420, 560), ImGuiCond_FirstUseEver);
    ImGui::Begin("Car");
    ImGui::Text("%s  gear %d  %.0f km/h  %.0f rpm", car.name().c_str(), car.CurrentGear(),
                car.CurrentSpeed() * 3.6f, car.EngineRPM());
    for (Series& s : series_) {
        // The range spans the whole buffer, so slots not yet filled count as zero.
        float lo = s.values[0], hi = s.values[0];
        for (float v : s.values)
            lo = std::min(lo, v), hi = std::max(hi, v);
        char overlay[64];
        // The newest sample sits just before next; adding kHistory keeps the index from going
        // negative, so next = 0 gives 299.
        std::snprintf(overlay, sizeof overlay, "%.3g", s.values[(s.next + kHistory - 1) % kHistory]);
        // Starting at s.next puts the oldest sample on the left. A flat series gets a range one
        // unit high, since equal limits would leave no height to scale by.
        ImGui::PlotLines(s.name.c_str(), s.values.data(), kHistory, s.next, overlay, lo,
                         hi == lo ? lo + 1 : hi, ImVec2(0, 40));
    }
    ImGui::End();
}

void DevOverlay::DrawTuning(CarController& car) {
    ImGui::SetNextWindowPos(ImVec2(440, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(460, 500), ImGuiCond_FirstUseEver);
    ImGui::Begin("Tuning");
    const TypeInfo* info = FieldRegistry::Instance().FindFor(car);
    if (!info) {
        ImGui::TextUnformatted("no authored fields");
        // Begin needs its End on this early way out too.
        ImGui::End();
        return;
    }
    void* owner = info->componentAddress(&car);
    // Written afresh each frame, so the widgets show the values the car holds now.
    nlohmann::json fields;
    info->fields().Write(owner, fields);
    // The value boxes leave room for the longest name, so no label is cut at the window's edge.
    ImGui::PushItemWidth(-(WidestLabel(fields, 0.0f) + ImGui::GetStyle().ItemInnerSpacing.x));
    for (auto& [name, value] : fields.items()) {
        // Only an edited top-level field is read back, whole with its nested members; the rest of
        // the component is left alone.
        if (!EditJson(name, value)) continue;
        ReadContext ctx("developer overlay");
        info->fields().ReadField(owner, name, value, ctx);
    }
    ImGui::PopItemWidth();
    ImGui::End();
}

void DevOverlay::DrawTimings() {
    if (!timer_) return;
    const StepTimer::Phases& p = timer_->last();
    ImGui::SetNextWindowPos(ImVec2(910, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(300, 200), ImGuiCond_FirstUseEver);
    ImGui::Begin("Step timings (ms)");
    ImGui::Text("frame start      %7.3f", p.frameStart);
    // The step count is padded to two columns, so the times stay aligned whether a frame ran 1
    // step or 10.
    ImGui::Text("fixed update x%-2d %7.3f", p.fixedSteps, p.fixedUpdate);
    ImGui::Text("physics          %7.3f", p.physics);
    ImGui::Text("update           %7.3f", p.update);
    ImGui::Text("late update      %7.3f", p.lateUpdate);
    ImGui::Text("render           %7.3f", p.render);
    ImGui::Separator();
    ImGui::Text("total            %7.3f", p.total());
    ImGui::End();
}

} // namespace crumple
