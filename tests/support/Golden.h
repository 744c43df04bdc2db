#pragma once
#include <gtest/gtest.h>

#include <string>

#include "pc/Display.h"

// Compares a picture, drawn as the front ends draw it (blinking characters
// in their visible phase, the cursor shown), with the reviewed picture
// tests/golden/NAME.png. A missing file fails unless DICESTUDY_UPDATE_GOLDEN=1
// is set, which writes the file (and rewrites a differing one) for review.
// On a difference the picture made is kept as NAME-actual.png in the build
// folder, and the failure names the first differing pixel.
testing::AssertionResult matchesGolden(const std::string& name, const DisplayPicture& picture);
