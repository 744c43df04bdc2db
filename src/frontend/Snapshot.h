#pragma once
#include <optional>
#include <string>

#include "frontend/StudyReport.h"
#include "pc/Display.h"
#include "pc/Render.h"

// An RGB picture as the bytes of a PNG file; false if libpng fails.
bool encodePng(const RgbImage& image, std::string& bytes);
// Writes an RGB picture as a PNG file, renamed into place once whole; false
// (with the file and the reason) on failure.
bool writePng(const RgbImage& image, const std::string& path, std::string& error);

// NAME.png, NAME.json and, in a text mode, NAME.txt and NAME.attr in dir,
// each written whole before any is renamed into place. The JSON carries the
// study's numbers when a study is given.
bool writeSnapshot(const DisplayPicture& picture, const std::optional<StudyReport>& study,
                   const std::string& dir, const std::string& name, std::string& error);

std::string snapshotJson(const DisplayPicture& picture,
                         const std::optional<StudyReport>& study = std::nullopt);
std::string snapshotText(const DisplayPicture& picture);
std::string snapshotAttributes(const DisplayPicture& picture);
