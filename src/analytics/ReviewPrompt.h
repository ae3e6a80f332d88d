// Asks the store's review service for its rating dialog once the player has won the level set by
// the tuning value REVIEW_LEVEL (the level counter reaches it with that win).
#pragma once
#include <memory>
#include <optional>

#include "analytics/ReviewService.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Controllers {
class GameController;
}

namespace Kernel::Analysis {

class ReviewPrompt : public engine::Component {
public:
    engine::Ref<Controllers::GameController> game;
    std::shared_ptr<IReviewService> reviewManager;
    std::optional<ReviewInfo> playReviewInfo;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    bool WantsUpdate() const override { return false; }
    bool WantsFixedUpdate() const override { return false; }
    bool WantsLateUpdate() const override { return false; }

    engine::Routine RequestReview();

private:
    void Subscribe();
    void OnStateChanged();
    engine::ScopedConnection stateConn_;
};

}  // namespace Kernel::Analysis
