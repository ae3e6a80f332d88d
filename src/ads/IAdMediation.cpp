/*
 * Keeps the one mediation layer of the process behind a mutex: a caller of Current shares
 * ownership of what is installed, so code still holding the previous layer can finish with it
 * after Install swaps it.
 */
#include "ads/IAdMediation.h"

#include <mutex>

#include "ads/LocalAdMediation.h"

namespace Kernel::Advertising {
namespace {
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::shared_ptr<IAdMediation>& Installed() {
    static std::shared_ptr<IAdMediation> m;
    return m;
}
}  // namespace

std::shared_ptr<IAdMediation> IAdMediation::Current() {
    std::lock_guard<std::mutex> lock(Lock());
    if (!Installed()) Installed() = std::make_shared<LocalAdMediation>();
    return Installed();
}

void IAdMediation::Install(std::shared_ptr<IAdMediation> mediation) {
    std::lock_guard<std::mutex> lock(Lock());
    Installed() = std::move(mediation);
}

}  // namespace Kernel::Advertising
