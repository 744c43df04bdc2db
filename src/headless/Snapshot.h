#pragma once
#include <optional>
#include <string>

#include "frontend/Result.h"
#include "frontend/StudyReport.h"
#include "pc/Display.h"
#include "pc/Render.h"

// NAME.png, NAME.json and, in a text mode, NAME.txt and NAME.attr in dir,
// each written whole before any is renamed into place. The JSON carries the
// study's numbers when a study is given; with at4By3 NAME-4x3.png too.
Result<void> writeSnapshot(const DisplayPicture& picture, const std::optional<StudyReport>& study,
                           const std::string& dir, const std::string& name, bool at4By3 = false);

std::string snapshotJson(const DisplayPicture& picture,
                         const std::optional<StudyReport>& study = std::nullopt);
std::string snapshotText(const DisplayPicture& picture);
std::string snapshotAttributes(const DisplayPicture& picture);
