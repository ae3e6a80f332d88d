// The store's in-app review service as the game sees it: ask for a review ticket, then launch the
// rating dialog with it; both answer later. The desktop form has no store: it grants a ticket,
// records the request and the launch in the analytics log and shows nothing.
#pragma once
#include <memory>
#include <optional>
#include <string>

namespace Kernel::Analysis {

struct ReviewInfo {
    std::string id;
};

// One request or launch in flight; `done` turns true when the platform has answered.
struct ReviewOperation {
    bool done = false;
    bool error = false;
    std::optional<ReviewInfo> result;
};

class IReviewService {
public:
    virtual ~IReviewService() = default;
    virtual std::shared_ptr<ReviewOperation> RequestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) = 0;

    // The platform's review manager (the desktop one unless replaced).
    static std::shared_ptr<IReviewService> Platform();
    static void SetPlatform(std::shared_ptr<IReviewService> service);
};

class DesktopReviewService : public IReviewService {
public:
    std::shared_ptr<ReviewOperation> RequestReviewFlow() override;
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info) override;
};

}  // namespace Kernel::Analysis
