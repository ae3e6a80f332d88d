/*
 * Registers the two recorder components during static initialisation, so that scene files can name
 * them by the time a test runs.
 */
#include "TestComponents.h"

namespace coretest {
// These strings are the keys used in the tests' JSON; renaming one breaks those documents.
static engine::TypeBuilder<Recorder> regRecorder = engine::TypeBuilder<Recorder>("Recorder")
                                                       .Base<engine::Component>()
                                                       .Field("Label", &Recorder::Label)
                                                       .Field("Number", &Recorder::Number)
                                                       .Field("Speed", &Recorder::Speed)
                                                       .Field("Target", &Recorder::Target)
                                                       .Field("Peer", &Recorder::Peer)
                                                       .Field("Values", &Recorder::Values);
// Recorder sets no order and this class has an empty body, so only the order distinguishes them.
static engine::TypeBuilder<EarlyRecorder> regEarly =
    engine::TypeBuilder<EarlyRecorder>("EarlyRecorder").Base<Recorder>().Order(-1000);
}  // namespace coretest
