/*
 * Saves one screen of the virtual PC as a set of files sharing a base name. The picture and the
 * JSON are made for every screen, the plain text and the attribute dump only in a text mode. All
 * contents are built in memory first and then handed over together, so a failed encoding leaves
 * nothing on disk.
 */
#include "headless/Snapshot.h"

#include <vector>

#include "files/FileWrite.h"
#include "frontend/Cp437.h"
#include "frontend/PalettePng.h"
#include "headless/SignalStop.h"

std::string snapshotJson(const DisplayPicture& picture, const std::optional<StudyReport>& study) {
  auto number = [](int v) { return std::to_string(v); };
  auto flag = [](bool v) { return std::string(v ? "true" : "false"); };
  std::string json = "{\n";
  json += "  \"mode\": " + number(picture.mode) + ",\n";
  json += "  \"columns\": " + number(picture.columns()) + ",\n";
  json += "  \"cursorRow\": " + number(picture.cursorRow) + ",\n";
  json += "  \"cursorColumn\": " + number(picture.cursorColumn) + ",\n";
  json += "  \"cursorShown\": " + flag(picture.cursorShown) + ",\n";
  json += "  \"attribute\": " + number(picture.attribute) + ",\n";
  json += "  \"border\": " + number(picture.border) + ",\n";
  json += "  \"backgroundColour\": " + number(picture.backgroundColour) + ",\n";
  json += "  \"palette\": " + number(picture.palette) + ",\n";
  json += "  \"brightColours\": " + flag(picture.brightColours);
  // The member before has no comma of its own, so the comma is added only when a study follows.
  if (study) json += ",\n" + studyJson(*study);
  json += "\n}\n";
  return json;
}

std::string snapshotText(const DisplayPicture& picture) {
  std::string text;
  int columns = picture.columns();
  for (int row = 0; row < 25; ++row) {
    // Each cell is two bytes, the character and then its attribute: at 80 columns, row 1 column 3
    // has them at offsets 166 and 167.
    for (int column = 0; column < columns; ++column)
      text += cp437ToUtf8(picture.memory[static_cast<size_t>((row * columns + column) * 2)]);
    text += '\n';
  }
  return text;
}

std::string snapshotAttributes(const DisplayPicture& picture) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string text;
  int columns = picture.columns();
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < columns; ++column) {
      uint8_t attribute = picture.memory[static_cast<size_t>((row * columns + column) * 2 + 1)];
      // High half first, so each cell is two digits and a line is twice as long as the screen is
      // wide: 31 becomes 1F.
      text += hex[attribute >> 4];
      text += hex[attribute & 15];
    }
    text += '\n';
  }
  return text;
}

Result<void> writeSnapshot(const DisplayPicture& picture, const std::optional<StudyReport>& study,
                           const std::string& dir, const std::string& name) {
  std::string base = dir + "/" + name;
  auto png = encodeScreenPng(picture);
  if (!png) return Failure{"cannot make the PNG picture for " + base + ".png: " + png.error()};
  std::vector<FileContents> files{{base + ".png", std::move(*png)},
                                  {base + ".json", snapshotJson(picture, study)}};
  if (picture.textMode()) {
    files.push_back({base + ".txt", snapshotText(picture)});
    files.push_back({base + ".attr", snapshotAttributes(picture)});
  }
  // From the first temporary file to the last rename a second Ctrl+C waits.
  SignalHold hold;
  // The hold is released only after this call has returned, whether it worked or not.
  return writeFilesInPlace(files);
}
