// Wrapstrike: parses the command line, applies the tuning values, starts the runtime with the boot
// scene and runs the frame loop. Recording and playback of input are wired here so a recorded
// session can be replayed as a whole run.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "ads/LocalAdNetwork.h"
#include "ads/Rewarded.h"
#include "analytics/AnalyticsSdk.h"
#include "core/controllers/GameController.h"
#include "core/kernel/CommandLine.h"
#include "core/kernel/ContentDir.h"
#include "core/kernel/DVR.h"
#include "core/kernel/QualityMemory.h"
#include "core/kernel/FrameBench.h"
#include "core/kernel/GameServices.h"
#include "core/kernel/HyperCore.h"
#include "core/kernel/SaveMeEx.h"
#include "core/kernel/Singleton.h"
#include "core/levels/HyperLoader.h"
#include "effects/AuthoringView.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshCache.h"
#include "engine/nav/NavMeshDebugDraw.h"
#include "engine/physics/PhysicsDebugDraw.h"
#include "engine/platform/Window.h"
#include "engine/render/QualityLadder.h"
#include "engine/serialize/SettingsStore.h"
#include "engine/render/Renderer.h"
#include "play/BotInputProvider.h"
#include "play/InputHistory.h"
#include "play/InputManager.h"
#include "play/InputRecorder.h"
#include "play/LevelController.h"
#include "play/LevelReport.h"
#include "play/PlayBackInputProvider.h"

namespace {

std::atomic<bool> g_stop{false};
void OnSignal(int) { g_stop = true; }

int Fail(const std::string& message, int status = 2) {
    std::fprintf(stderr, "wrapstrike: %s\n", message.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Kernel::CommandLine::Result cl = Kernel::CommandLine::Parse(argc, argv);
    if (!cl.ok) return Fail(cl.error + " (see --help)");
    const Kernel::LaunchOptions& opt = cl.options;
    if (opt.help) {
        std::fputs(Kernel::CommandLine::Usage(), stdout);
        return 0;
    }

    engine::Log::SetConsoleLevel(opt.logLevel == "debug"     ? engine::LogLevel::Debug
                                 : opt.logLevel == "warning" ? engine::LogLevel::Warning
                                 : opt.logLevel == "error"   ? engine::LogLevel::Error
                                                             : engine::LogLevel::Info);
    engine::Paths::SetDataDir(opt.dataDir.empty() ? engine::Paths::DefaultDataDir() : opt.dataDir);
    if (!engine::Paths::EnsureDir(engine::Paths::DataDir())) return Fail("cannot create the data directory " + engine::Paths::DataDir(), 1);
    engine::Log::SetFile(engine::Paths::Data("wrapstrike.log"));
    Kernel::SaveMeEx::RemoveStaleTemporaries(engine::Paths::DataDir());

    // Tuning values are read by components when they are created, so they go in first.
    if (!opt.tuningFile.empty()) Kernel::DVR::ApplyFile(opt.tuningFile);

    std::shared_ptr<PlayBackInputProvider> playback;
    if (!opt.replayFile.empty()) {
        InputHistory recording;
        std::string error;
        if (!Kernel::SaveMeEx::LoadFrom(recording, opt.replayFile, &error)) return Fail("--replay " + opt.replayFile + ": " + error);
        playback = std::make_shared<PlayBackInputProvider>(recording.history);
        engine::Log::Info("replaying {0} ({1} frames)", opt.replayFile, recording.history.size());
    }

    std::string contentDir = opt.contentDir;
    if (contentDir.empty()) {
        std::error_code ec;
        const std::filesystem::path here = std::filesystem::current_path(ec);
        contentDir = Kernel::ContentDir::Find(Kernel::ContentDir::ExecutablePath(), ec ? std::string() : here.string());
        if (contentDir.empty()) {
            std::string looked;
            for (const std::string& c : Kernel::ContentDir::Candidates(Kernel::ContentDir::ExecutablePath(), ec ? std::string() : here.string()))
                looked += (looked.empty() ? "" : ", ") + c;
            return Fail("no content folder found (looked in " + looked + "); name one with --content", 1);
        }
    }

    engine::AppConfig config;
    config.headless = opt.headless;
    config.seed = opt.seed;
    config.contentDir = contentDir;
    config.dataDir = engine::Paths::DataDir();
    // Destroyed after the app, so the session's last events are among those kept.
    struct KeepUnsentAnalytics {
        ~KeepUnsentAnalytics() { Kernel::Analysis::AnalyticsSdk::Shared().KeepUnsent(); }
    } keepUnsentAnalytics;
    engine::App app(config);
    engine::NavMeshCache::SetDirectory(engine::NavMeshCache::DefaultDirectory());
    engine::NavMeshCache::SetShippedDirectories(Kernel::ContentDir::BakedMeshCandidates(Kernel::ContentDir::ExecutablePath()));
    Kernel::GameServicesConfig services;
    services.window = !opt.headless;
    services.windowConfig.fullscreen = opt.fullscreen;
    services.windowConfig.width = opt.windowWidth;
    services.windowConfig.height = opt.windowHeight;
    Kernel::GameServices started = Kernel::GameServices::Start(services);
    engine::Window* window = started.window;
    engine::Renderer* renderer = started.renderer;
    if (services.window && !window) engine::Log::Error("no window: {0}; running without one", started.windowError);
    if (window && window->IsOffscreen()) engine::Log::Info("no display: drawing offscreen ({0})", window->VideoDriver());
    if (playback) InputManager::Provider = playback;
    InputRecorder::RecordingAllowed = !opt.recordFile.empty();
    if (opt.debug) LevelController::DebugKeys = true;  // debug builds have them anyway
    Controllers::GameController::LaunchBuildIndex = opt.scene;

    // The local ad network's behaviour (fill, latency, failures, offline) before anything loads an ad.
    Kernel::Advertising::LocalAdNetwork::Config network = Kernel::Advertising::LocalAdNetwork::LoadConfig(contentDir);
    if (opt.adsOffline) network.offline = true;
    if (opt.headless) {
        // Nobody watches a headless run, and it plays many times faster than the wall clock: its
        // ads answer at once and last no time, and every frame waits for the network's answers
        // (below), so the same seed meets the same ads at the same frames on any machine.
        network.latencyMinSeconds = network.latencyMaxSeconds = 0.0f;
        network.rewardedSeconds = network.interstitialSeconds = network.interstitialCloseAfterSeconds = 0.0f;
        network.bannerRefreshSeconds = 0.0f;
    }
    Kernel::Advertising::LocalAdNetwork::Shared().SetConfig(network);
    if (opt.headless) {
        // A headless run plays many times faster than the wall clock, so a wall-clock cool-down
        // would never open between its levels: it counts the game's own clock instead, and meets
        // interstitials where a player of the same levels would.
        const auto launched = Kernel::Advertising::Rewarded::Clock::now();
        Kernel::Advertising::Rewarded::ClockSource = [launched] {
            return launched + std::chrono::duration_cast<Kernel::Advertising::Rewarded::Clock::duration>(
                                  std::chrono::duration<double>(engine::Time::UnscaledTime()));
        };
    }

    if (!app.LoadBuildList("build.json")) return Fail("no usable build list in " + contentDir, 1);
    if (!app.LoadSceneImmediate(0)) return Fail("the boot scene (build index 0) cannot be loaded", 1);
    if (opt.scene) {
        auto* loader = app.FindObjectOfType<Kernel::HyperLoader>();
        if (!loader || !loader->HasBuildIndex(*opt.scene)) return Fail("--scene " + std::to_string(*opt.scene) + ": no level has that build index");
    }

    InputRecorder* recorder = nullptr;
    if (!opt.recordFile.empty()) {
        engine::SceneObject* obj = app.CreateObject("InputRecorder");
        app.DontDestroyOnLoad(obj);
        recorder = obj->AddComponent<InputRecorder>();
        recorder->SaveFile = std::make_shared<InputHistory>();
        recorder->SaveFile->SetName("InputHistory");
        recorder->SavePath = opt.recordFile;
    }

    // The bot and the level report: with --bot the bot plays; with --bot or --levels a line is
    // printed for every finished level and the run ends after --levels of them. A replay's
    // recorded taps also reach the screens.
    if (opt.bot) BotInputProvider::Install(app, BotInputProvider::Settings{.seed = opt.seed, .acceptVideos = opt.botVideos, .skill = opt.botSkill, .mash = opt.botMash});
    else if (playback) BotInputProvider::FollowRecording(app, playback);
    if (opt.bot || opt.levels > 0) LevelReport::Install(app, opt.levels);

    // Picture quality: a fixed tier, or one the ladder picks from the measured frame times.
    // An automatic ladder starts at the tier it settled on in the last run on this machine.
    std::unique_ptr<engine::QualityLadder> quality;
    std::unique_ptr<Kernel::QualityMemory> qualityMemory;
    if (renderer) {
        quality = std::make_unique<engine::QualityLadder>(renderer);
        if (opt.quality != "auto") quality->Fix(engine::QualityLadder::Find(opt.quality));
        qualityMemory = std::make_unique<Kernel::QualityMemory>(engine::SettingsStore::Shared());
        qualityMemory->Restore(*quality);
    }
    Kernel::FrameBench bench(opt.benchFrames);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    auto last = Clock::now();
    Kernel::ScreenshotPlan screenshot(opt);
    // A real window's drawable follows its size, so frames go straight into it (a copy less per
    // frame). A run that writes a screenshot keeps the frame target: its last frame may be read
    // after it was presented.
    if (renderer && window && !window->IsOffscreen() && opt.screenshotFile.empty()) renderer->SetDrawToWindow(true);
    int64_t framesRun = 0;
    const int64_t lastFrame = opt.benchFrames > 0 && (opt.frames < 0 || opt.benchFrames < opt.frames) ? opt.benchFrames : opt.frames;
    for (int64_t frame = 0; lastFrame < 0 || frame < lastFrame; ++frame) {
        if (g_stop || app.QuitRequested()) break;
        int32_t fps = Kernel::HyperCore::RequestedFrameRate() > 0 ? Kernel::HyperCore::RequestedFrameRate() : 60;
        float dt = 1.0f / static_cast<float>(fps);
        if (window && !window->IsOffscreen() && !opt.bot && opt.replayFile.empty()) {
            // A person plays: the frame lasts as long as it really took (vsync paces it), within
            // bounds so a stall does not become one huge physics catch-up.
            auto now = Clock::now();
            dt = std::clamp(std::chrono::duration<float>(now - last).count(), 1.0f / 240.0f, 0.1f);
            last = now;
        }
        if (renderer && screenshot.TakeBefore(frame)) renderer->RequestScreenshot(opt.screenshotFile);
        if (window && engine::Input::GetKeyDown(engine::Key::F11)) window->ToggleFullscreen();
        if (opt.debug && engine::Input::GetKeyDown(engine::Key::F4)) {
            bool on = !engine::PhysicsDebugDraw::IsEnabled();
            engine::PhysicsDebugDraw::SetEnabled(on);
            engine::NavMeshDebugDraw::SetEnabled(on);
        }
        if (opt.debug && engine::Input::GetKeyDown(engine::Key::F6)) AuthoringView::SetEnabled(!AuthoringView::IsEnabled());
        if (window && engine::Input::GetKeyDown(engine::Key::Escape)) {
            // Esc leaves the game from the start menu only, never in the middle of a level.
            auto* controller = app.FindObjectOfType<Controllers::GameController>();
            if (controller && controller->gameModel && controller->GameModel().State == Models::GameState::StartMenu) app.Quit();
        }
        if (opt.headless) Kernel::Advertising::LocalAdNetwork::Shared().WaitIdle();
        const bool switching = app.SceneOperationsPending();
        const auto frameStart = Clock::now();
        const double cpuStart = bench.Enabled() ? Kernel::FrameBench::ProcessCpuSeconds() : 0.0;
        const double mainStart = bench.Enabled() ? Kernel::FrameBench::ThreadCpuSeconds() : 0.0;
        app.Frame(dt);
        const float frameSeconds = std::chrono::duration<float>(Clock::now() - frameStart).count();
        ++framesRun;
        const bool switched = switching || app.SceneOperationsPending();
        if (quality) {
            if (switched) quality->Settle();
            else quality->Observe(frameSeconds);
            qualityMemory->Update(*quality);
        }
        bench.Add(frameSeconds, renderer ? renderer->Stats().drawCalls : 0, switched,
                  renderer ? static_cast<float>(renderer->Stats().cpuMilliseconds / 1000.0) : 0.0f,
                  window ? static_cast<float>(window->PresentMilliseconds() / 1000.0) : 0.0f, renderer ? renderer->Stats().triangles : 0);
        if (bench.Enabled() && !switched)
            bench.AddCpu(Kernel::FrameBench::ProcessCpuSeconds() - cpuStart, Kernel::FrameBench::ThreadCpuSeconds() - mainStart);
        if (!opt.headless && !window) {
            // No window paces the frames (no vsync): keep to the requested rate in real time.
            next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(dt));
            std::this_thread::sleep_until(next);
        }
    }
    if (renderer && screenshot.TakeLastFrame()) {
        engine::Log::Warning("the run ended after {0} frames, before frame {1}: the screenshot is the last frame", framesRun,
                             screenshot.At());
        renderer->SaveLastFrame(opt.screenshotFile);
    }

    bench.Print(quality ? quality->Current().name : "none (headless)");

    int status = 0;
    if (recorder && !recorder->Save()) status = 1;
    return status;
}
