// Told the moments of a rescue stop: the player's arrival, his answer to the offer, the video's
// start and end, and the stop's completion. Victims and the machines that threaten them listen;
// the rescue stage collects them among the components below it when it is created.
#pragma once

class StageRV;

class IRVStageChangeListener {
public:
    virtual ~IRVStageChangeListener() = default;
    // The stage's completion step ran: at a refusal, or when the fight is won.
    virtual void OnStageComplete(StageRV* stage) = 0;
    virtual void OnEnterStage(StageRV* stage) = 0;
    // The rescue video was watched.
    virtual void OnPlayerAgreedToHelp(StageRV* stage) = 0;
    // The player refused, or the video was not shown.
    virtual void OnPlayerRefusedToHelp(StageRV* stage) = 0;
    // The help button was pressed; the video is about to start.
    virtual void OnBeginWatchingRV() = 0;
    // The video flow ended, shown or not (after the agree or refuse call).
    virtual void OnCompleteWatchingRV() = 0;
};
