// How scene objects react to tape: enemies, rescue hazards and props implement these on one of
// their components. A strip looks listeners up on a touched body's object and its ancestors.
#pragma once
#include <vector>

#include "tape/TapeBody.h"

class Tape;

class ITapeAttachListener {
public:
    virtual ~ITapeAttachListener() = default;
    // A spring joint has just been made between a body of this object and `other`.
    virtual void OnTapeConnected(TapeRigidbody* other, Tape* tape) = 0;
    // The strip stuck to something new in the last physics step. `allAttachedBodies` is every body
    // the strip has ever stuck to (this step's included); `justAttachedBodies` the bodies touched
    // for the first time in this step (possibly none). Called once per stuck body of this object.
    virtual void OnTapeAttached(const std::vector<TapeBodyRef>& allAttachedBodies, const std::vector<TapeBodyRef>& justAttachedBodies,
                                Tape* tape) = 0;
};

// Whether tape may stick to the implementor at present. Offered by enemies; the strip itself
// decides by its collision mask alone.
class ITapeVariableAttachable {
public:
    virtual ~ITapeVariableAttachable() = default;
    virtual bool Attachable() = 0;
};
