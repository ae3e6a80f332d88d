/*
 * Registers both range types and their two bounds for reflection at static initialisation, so
 * ranges can be described as data by field name.
 */
#include "core/utils/Range.h"

#include "engine/core/Reflection.h"

namespace Utils {

static engine::TypeBuilder<Range> rangeReg_ = engine::TypeBuilder<Range>("Range").Field("min", &Range::min).Field("max", &Range::max);
static engine::TypeBuilder<IntRange> intRangeReg_ =
    engine::TypeBuilder<IntRange>("IntRange").Field("min", &IntRange::min).Field("max", &IntRange::max);

}  // namespace Utils
