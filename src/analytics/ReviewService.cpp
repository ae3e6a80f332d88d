#include "analytics/ReviewService.h"

#include <mutex>

#include "analytics/AnalyticsSdk.h"
#include "engine/core/Log.h"

namespace Kernel::Analysis {

namespace {
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
// Does no locking of its own for reads or replacement: callers hold Lock() while they use the
// returned reference.
std::shared_ptr<IReviewService>& Slot() {
    static std::shared_ptr<IReviewService> s = std::make_shared<DesktopReviewService>();
    return s;
}
}  // namespace

// Returns a copy of the shared pointer, so a caller's service stays alive if another replaces it
// meanwhile.
std::shared_ptr<IReviewService> IReviewService::Platform() {
    std::lock_guard<std::mutex> lock(Lock());
    return Slot();
}

void IReviewService::SetPlatform(std::shared_ptr<IReviewService> service) {
    std::lock_guard<std::mutex> lock(Lock());
    // Null puts a fresh desktop service back, so Platform() does not hand out null.
    Slot() = service ? std::move(service) : std::make_shared<DesktopReviewService>();
}

std::shared_ptr<ReviewOperation> DesktopReviewService::RequestReviewFlow() {
    auto op = std::make_shared<ReviewOperation>();
    op->result = ReviewInfo{"desktop-review"};
    // error keeps its default of false, so ReviewPrompt goes on to the launch.
    op->done = true;
    AnalyticsSdk::Shared().Send("review", "review_requested");
    return op;
}

std::shared_ptr<ReviewOperation> DesktopReviewService::LaunchReviewFlow(const ReviewInfo& info) {
    auto op = std::make_shared<ReviewOperation>();
    op->done = true;
    engine::Log::Info("review: the store's rating dialog would show now (desktop: nothing shown)");
    AnalyticsSdk::Shared().Send("review", "review_launched", {{"ticket", info.id}});
    return op;
}

}  // namespace Kernel::Analysis
