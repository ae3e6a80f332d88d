// Told once when the stage it stands in is complete: doors that open, props that wake up, machines
// that stop. The stage finds these among the components below it when it is created.
#pragma once

class Stage;

class IStageChangeListener {
public:
    virtual ~IStageChangeListener() = default;
    virtual void OnStageComplete(Stage* stage) = 0;
};
