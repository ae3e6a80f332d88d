// A rescue stop: people in danger plead for help when the player arrives, and an offer screen asks
// whether to help for a rewarded video. Refused (or no video shown), the stop is over at once and
// the player walks on. Watched, the player fights the stop's enemies (and its machine); when the
// fight is won the victims get up, thank him and drop coins, and only then is the stop complete.
#pragma once
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "stages/IRescueStage.h"
#include "stages/Stage.h"

namespace Controllers {
class GameController;
}
class IRVStageChangeListener;
class Victim;

class StageRV : public Stage, public IRescueStage {
public:
    // ---- authored ----
    // Hint objects shown once the video was watched (arrows, "tape here" marks).
    std::vector<engine::Ref<engine::SceneObject>> AttentionBubbles;

    bool AgreedToHelp() const override { return agreedToHelp; }
    bool PendingComplete() const { return pendingComplete; }
    // The video flow has ended (shown or not).
    bool Active() const { return active; }
    const std::vector<engine::Ref<Victim>>& Victims() const { return victims; }

    void OnBeginTrigger() override;
    void OnFail() override;
    std::optional<glm::vec3> GetLookPoint() const override;
    bool CheckComplete() const override;
    void OnComplete() override;

    virtual void PlayerAgreedToHelp();
    virtual void PlayerRefusedToHelp();
    virtual void OnBeginWatchingRV();
    virtual void OnCompleteWatchingRV();
    void SetAttentionBubbleActive(bool value);

    void Awake() override;
    void Update() override;
    bool WantsUpdate() const override { return true; }

protected:
    // Its enemies fight only once the video was watched: a strip that reaches one on the walk here
    // counts, but nobody comes running at a player who is still reading the offer or watching.
    // A refusal stands them down for good.
    void ReleaseEnemies();
    void StandEnemiesDown();
    template <class Fn> void ForEachListener(Fn&& fn);
    int32_t CurrentLevel() const;

    std::vector<engine::Ref<engine::Component>> rvStageChangeListener;  // each implements IRVStageChangeListener
    std::vector<engine::Ref<Victim>> victims;
    bool pendingComplete = false;
    bool agreedToHelp = false;
    bool active = false;
    float attentionBubblesShowTime = -999.0f;
    engine::Ref<Controllers::GameController> gameController;
};
