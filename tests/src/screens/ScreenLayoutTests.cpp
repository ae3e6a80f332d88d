// Every shipped screen at every window shape a player may have, from a tall phone to a wide desktop
// window: each button lies fully on the window and no two texts cover each other. The screens are
// found, not listed: every screen the boot scene holds and every screen template beside them, so a
// new screen is checked the day it is added.
#include <gtest/gtest.h>

#include "ShippedGameFixture.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "ads/LocalAdNetwork.h"
#include "engine/core/SceneLoader.h"
#include "engine/input/Input.h"
#include "engine/render/Font.h"
#include "engine/render/UiDraw.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "screens/HyperView.h"

namespace {

namespace fs = std::filesystem;

// Records the texts a frame draws, measured with the font they are drawn in.
struct TextRecorder : engine::IUiPainter {
    struct Drawn {
        std::string text;
        glm::vec2 lo, hi;  // window pixels of the glyph box, clipped
    };
    std::vector<Drawn> texts;
    void DrawTriangles(const engine::UiVertex*, size_t, const engine::Texture*, const glm::vec4&) override {}
    glm::vec2 MeasureText(const std::string& s, float size, const engine::Font* font) override {
        engine::Font* f = font ? const_cast<engine::Font*>(font) : engine::Font::Default().get();
        return f ? f->Measure(s, size) : glm::vec2(0.0f);
    }
    void DrawText(const std::string& s, glm::vec2 baseline, float size, const glm::vec4& color, const engine::Font* font,
                  const glm::vec4& clip) override {
        if (color.a < 0.05f || s.find_first_not_of(" \n") == std::string::npos) return;
        engine::Font* f = font ? const_cast<engine::Font*>(font) : engine::Font::Default().get();
        glm::vec2 m = MeasureText(s, size, font);
        float ascent = f ? f->Ascent(size) : size * 0.8f;
        // Lines go down from the first baseline; the box holds the glyphs' body, not the leading.
        glm::vec2 lo(baseline.x, baseline.y + ascent - m.y);
        glm::vec2 hi(baseline.x + m.x, baseline.y + ascent * 0.9f);
        if (clip.z >= 0) {
            lo = glm::max(lo, glm::vec2(clip.x, clip.y));
            hi = glm::min(hi, glm::vec2(clip.x + clip.z, clip.y + clip.w));
        }
        if (hi.x - lo.x < 1 || hi.y - lo.y < 1) return;
        texts.push_back({s, lo, hi});
    }
};

// The template files the boot scene reaches, following template references down.
void CollectTemplates(const nlohmann::json& j, std::set<std::string>& out) {
    if (j.is_object()) {
        if (auto t = j.find("template"); t != j.end() && t->is_string() && out.insert(t->get<std::string>()).second) {
            nlohmann::json doc;
            std::string error;
            if (engine::SceneLoader::ReadFile("content/" + t->get<std::string>(), doc, error)) CollectTemplates(doc, out);
        }
        for (auto& [k, v] : j.items()) CollectTemplates(v, out);
    } else if (j.is_array()) {
        for (auto& v : j) CollectTemplates(v, out);
    }
}

bool RootHasCanvas(const nlohmann::json& doc) {
    if (!doc.contains("objects") || !doc["objects"].is_array()) return false;
    for (auto& o : doc["objects"])
        for (auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "Canvas") return true;
    return false;
}

std::string PathOf(const engine::SceneObject* o) {
    std::string p = o->GetName();
    for (engine::Transform* t = o->GetTransform().Parent(); t; t = t->Parent()) p = t->GetSceneObject()->GetName() + "/" + p;
    return p;
}

class ScreenLayoutTest : public ShippedGameTest {};

void ExpectTextsApartAndOnTheWindow(const TextRecorder& rec, glm::vec2 w, const std::string& at) {
    for (size_t i = 0; i < rec.texts.size(); ++i)
        for (size_t j = i + 1; j < rec.texts.size(); ++j) {
            const auto &a = rec.texts[i], &b = rec.texts[j];
            // A drop shadow is the same text a few pixels off.
            if (a.text == b.text && glm::length(a.lo - b.lo) < 0.25f * (a.hi.y - a.lo.y)) continue;
            glm::vec2 lo = glm::max(a.lo, b.lo), hi = glm::min(a.hi, b.hi);
            EXPECT_FALSE(hi.x - lo.x > 2 && hi.y - lo.y > 2)
                << at << ": \"" << a.text << "\" and \"" << b.text << "\" overlap by " << hi.x - lo.x << " x " << hi.y - lo.y;
        }
    for (const auto& t : rec.texts)
        EXPECT_TRUE(t.lo.x >= -1 && t.lo.y >= -1 && t.hi.x <= w.x + 1 && t.hi.y <= w.y + 1) << at << ": \"" << t.text << "\" is cut by the window";
}

TEST_F(ScreenLayoutTest, EveryShippedScreenKeepsItsButtonsOnTheWindowAndItsTextsApartAtEveryShape) {
    BootFromSave("{\"Level\":7}", false);
    Seconds(2.0f);
    // The bottom banner loads on the ad network's thread after a latency: wait for the network to
    // have answered rather than for a while, so every screen is checked with the banner up and then
    // with it down, whatever the machine's load.
    app->Frame();
    Kernel::Advertising::LocalAdNetwork::Shared().WaitIdle(5.0f);
    auto bannerUp = [&] {
        engine::SceneObject* banner = app->FindObjectByName("LocalBanner");
        return banner && banner->ActiveInHierarchy();
    };
    for (int i = 0; i < 10 && !bannerUp(); ++i) app->Frame();
    ASSERT_TRUE(bannerUp()) << "the bottom banner of the start screen";

    // Screen templates the boot scene does not hold (the prototyping kit) are placed beside it.
    std::set<std::string> reached;
    {
        nlohmann::json boot;
        std::string error;
        ASSERT_TRUE(engine::SceneLoader::ReadFile("content/scenes/Boot.json", boot, error)) << error;
        CollectTemplates(boot, reached);
    }
    for (auto& e : fs::recursive_directory_iterator("content/templates/screens")) {
        if (e.path().extension() != ".json") continue;
        std::string rel = fs::relative(e.path(), "content").generic_string();
        nlohmann::json doc;
        std::string error;
        if (reached.count(rel) || !engine::SceneLoader::ReadFile(e.path().string(), doc, error) || !RootHasCanvas(doc)) continue;
        engine::SceneObject* o = engine::Instantiate(rel);
        ASSERT_NE(o, nullptr) << rel;
        app->DontDestroyOnLoad(o);
    }
    Seconds(0.5f);

    std::vector<HyperView*> screens = app->FindObjectsOfType<HyperView>(true);
    ASSERT_GE(screens.size(), 8u) << "the boot scene's screens";
    std::vector<engine::Canvas*> loose;  // overlay canvases no screen owns (the coin counter, the kit)
    for (engine::Canvas* c : app->FindObjectsOfType<engine::Canvas>(true)) {
        if (!c->IsRootCanvas() || c->RenderMode == engine::CanvasRenderMode::WorldSpace) continue;
        if (!c->GetComponentInChildren<HyperView>(true) && !c->GetComponentInParent<HyperView>()) loose.push_back(c);
    }

    const glm::vec2 windows[] = {{540, 960}, {720, 1280}, {768, 1024}, {800, 800}, {1280, 720}, {1920, 1080}, {540, 1260}};
    auto* ui = engine::UiSystem::Current();
    ASSERT_NE(ui, nullptr);

    std::string state;
    auto check = [&](const std::string& name) {
        for (glm::vec2 w : windows) {
            const std::string at = name + " at " + std::to_string(int(w.x)) + "x" + std::to_string(int(w.y)) + state;
            engine::Input::SetScreenSize(w);
            Seconds(0.1f);
            ui->UpdateLayout();
            // The banner's strip, when it is up: no button of a screen may lie under it.
            glm::vec2 stripLo(0.0f), stripHi(-1.0f);
            if (engine::SceneObject* strip = app->FindObjectByName("Banner"); strip && strip->ActiveInHierarchy()) {
                glm::vec2 c[4];
                if (auto* rt = strip->GetComponent<engine::RectTransform>(); rt && rt->GetScreenCorners(c)) {
                    stripLo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
                    stripHi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
                }
            }
            for (engine::Button* b : app->FindObjectsOfType<engine::Button>()) {
                if (!b->IsActiveAndEnabled() || !b->Interactable) continue;
                glm::vec2 c[4];
                if (!b->GetComponent<engine::RectTransform>() || !b->GetComponent<engine::RectTransform>()->GetScreenCorners(c)) continue;
                // A button in a scrolling list may sit outside the list's window; the list itself must not.
                engine::RectTransform* frame = b->GetComponent<engine::RectTransform>();
                for (engine::Transform* t = b->GetTransform().Parent(); t; t = t->Parent())
                    if (auto* m = t->GetSceneObject()->GetComponent<engine::RectMask>(); m && m->Enabled()) {
                        frame = t->GetSceneObject()->GetComponent<engine::RectTransform>();
                        break;
                    }
                if (frame != b->GetComponent<engine::RectTransform>()) frame->GetScreenCorners(c);
                glm::vec2 lo = glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3]));
                glm::vec2 hi = glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]));
                EXPECT_TRUE(lo.x >= -1 && lo.y >= -1 && hi.x <= w.x + 1 && hi.y <= w.y + 1)
                    << at << ": button " << PathOf(b->GetSceneObject()) << " spans (" << lo.x << ", " << lo.y << ") to (" << hi.x
                    << ", " << hi.y << ")";
                if (stripHi.y > stripLo.y && b->GetSceneObject()->GetName() != "Banner") {
                    glm::vec2 olo = glm::max(lo, stripLo), ohi = glm::min(hi, stripHi);
                    EXPECT_FALSE(ohi.x - olo.x > 1 && ohi.y - olo.y > 1)
                        << at << ": button " << PathOf(b->GetSceneObject()) << " lies under the banner up to y " << stripHi.y;
                }
            }
            TextRecorder rec;
            ui->Draw(rec);
            ExpectTextsApartAndOnTheWindow(rec, w, at);
        }
    };

    auto checkAll = [&] {
        for (HyperView* s : screens) {
            for (HyperView* other : screens)
                if (other->IsViewActive()) other->Hide();
            // A screen inside another screen's view shows with it.
            for (engine::Transform* t = s->GetTransform().Parent(); t; t = t->Parent())
                if (auto* outer = t->GetSceneObject()->GetComponent<HyperView>()) outer->Show();
            s->Show();
            Seconds(1.0f);  // the appear animations end
            check(PathOf(s->GetSceneObject()));
        }
        for (HyperView* other : screens)
            if (other->IsViewActive()) other->Hide();
        for (engine::Canvas* c : loose) {
            for (engine::Canvas* o : loose) o->GetSceneObject()->SetActive(o == c);
            Seconds(0.5f);
            check(PathOf(c->GetSceneObject()));
        }
        for (engine::Canvas* o : loose) o->GetSceneObject()->SetActive(true);
    };
    state = " with the banner up";
    checkAll();
    ASSERT_TRUE(bannerUp()) << "the banner stayed up while the screens were checked";
    Kernel::Advertising::LocalAdNetwork::Shared().HideBanner(Kernel::Advertising::LocalAdNetwork::Shared().CurrentBanner().unit);
    app->Frame();
    ASSERT_FALSE(bannerUp());
    state = " with the banner down";
    checkAll();
}

// Each screen alone is not what a player sees in a level: the level's bar, the coin total and every
// overlay the boot scene keeps up draw together, so they are checked together, and the level shows
// one coin count (the developer console's prototyping kit keeps its own counter and bar to itself).
TEST_F(ScreenLayoutTest, ALevelsWholeInterfaceKeepsItsTextsApartWithOneCoinCount) {
    BootFromSave("{\"Level\":3,\"Money\":120}", false);
    for (int i = 0; i < 240 && gc->GameModel().State != Models::GameState::StartMenu; ++i) app->Frame();
    ASSERT_EQ(gc->GameModel().State, Models::GameState::StartMenu);
    gc->GameModel().BeginGame();
    Seconds(1.0f);
    auto* ui = engine::UiSystem::Current();
    ASSERT_NE(ui, nullptr);
    for (glm::vec2 w : {glm::vec2(540, 960), glm::vec2(800, 800), glm::vec2(1280, 720)}) {
        const std::string at = "a level at " + std::to_string(int(w.x)) + "x" + std::to_string(int(w.y));
        engine::Input::SetScreenSize(w);
        Seconds(0.1f);
        ui->UpdateLayout();
        TextRecorder rec;
        ui->Draw(rec);
        ExpectTextsApartAndOnTheWindow(rec, w, at);
        int counts = 0;
        for (const auto& t : rec.texts) counts += t.text == "0" || t.text == "120";
        EXPECT_LE(counts, 1) << at << ": coin counts shown";
    }
}

}  // namespace
