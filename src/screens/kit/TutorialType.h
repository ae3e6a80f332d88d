// The three animated hints of the prototyping kit.
#pragma once
#include <cstdint>

enum class TutorialType : int32_t { Slide = 0, Swerve = 1, Swipe = 2 };
