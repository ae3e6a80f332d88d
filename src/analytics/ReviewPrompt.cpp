/*
 * Watches for the win that brings the level counter to the chosen value, then runs the review
 * service's two steps as a coroutine. The first step yields a ticket and the second launches the
 * dialog with it; the routine waits for each answer without blocking the game. Subscribe is tried
 * from both Awake and Start and stops at the first connection.
 */
#include "analytics/ReviewPrompt.h"

#include "core/controllers/GameController.h"
#include "core/kernel/DVR.h"
#include "engine/core/App.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace Kernel::Analysis {

static engine::TypeBuilder<ReviewPrompt> reg_ = engine::TypeBuilder<ReviewPrompt>("ReviewPrompt").Base<engine::Component>();

void ReviewPrompt::Awake() { Subscribe(); }
void ReviewPrompt::Start() { Subscribe(); }

void ReviewPrompt::Subscribe() {
    if (stateConn_.Connected()) return;
    if (!game)
        if (engine::App* app = engine::App::Current()) game = app->FindObjectOfType<Controllers::GameController>();
    if (!game || !game->GameModelAsset()) return;
    engine::Ref<ReviewPrompt> self(this);
    stateConn_ = game->GameModel().StateChangedEvent.Subscribe([self] {
        if (self) self->OnStateChanged();
    });
}

void ReviewPrompt::OnDestroy() { stateConn_.Disconnect(); }

void ReviewPrompt::OnStateChanged() {
    const Models::GameModel& model = game->GameModel();
    // The counter has already advanced when this state arrives: with REVIEW_LEVEL at 5, the
    // request follows the win of level 4. The state test keeps the start of level 5 from asking
    // again.
    if (model.State == Models::GameState::LevelCompleted && model.Level == static_cast<int32_t>(Kernel::DVR::REVIEW_LEVEL))
        StartRoutine(RequestReview());
}

engine::Routine ReviewPrompt::RequestReview() {
    // Looked up for each request, so a service set through SetPlatform is used from the next one.
    reviewManager = IReviewService::Platform();
    std::shared_ptr<ReviewOperation> request = reviewManager->RequestReviewFlow();
    // The lambda holds its own shared pointer, keeping the operation alive while the routine is
    // suspended.
    co_await engine::WaitUntil([request] { return request->done; });
    if (request->error) {
        engine::Log::Debug("review: the store refused the review request");
        co_return;
    }
    playReviewInfo = request->result;
    // An answer with neither an error nor a ticket ends quietly, with no launch.
    if (playReviewInfo) {
        std::shared_ptr<ReviewOperation> launch = reviewManager->LaunchReviewFlow(*playReviewInfo);
        co_await engine::WaitUntil([launch] { return launch->done; });
    }
    // The ticket serves one launch; a later request fetches its own.
    playReviewInfo.reset();
}

}  // namespace Kernel::Analysis
