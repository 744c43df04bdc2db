/*
 * Turns one screen picture into a set of files sharing a base name. writeSnapshot builds every
 * file's contents in memory first and only then writes them as one set, so a picture that cannot
 * be encoded leaves nothing on disk.
 */
#include "headless/Snapshot.h"

#include <vector>

#include "files/FileWrite.h"
#include "frontend/JsonWriter.h"
#include "frontend/PalettePng.h"
#include "frontend/ScreenText.h"
#include "headless/SignalStop.h"

std::string snapshotJson(const DisplayPicture& picture, const std::optional<StudyReport>& study) {
  JsonObject json;
  json.number("mode", picture.mode)
      .number("columns", picture.columns())
      .number("cursorRow", picture.cursorRow)
      .number("cursorColumn", picture.cursorColumn)
      .boolean("cursorShown", picture.cursorShown)
      .number("attribute", picture.attribute)
      .number("border", picture.border)
      .number("backgroundColour", picture.backgroundColour)
      .number("palette", picture.palette)
      .boolean("brightColours", picture.brightColours);
  // Without a study the key is left out altogether, not written as null.
  if (study) json.object("study", studyObject(*study));
  return json.text() + "\n";
}

std::string snapshotText(const DisplayPicture& picture) {
  std::string text;
  for (int row = 0; row < 25; ++row) text += textRow(picture, row) + '\n';
  return text;
}

std::string snapshotAttributes(const DisplayPicture& picture) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string text;
  int columns = picture.columns();
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < columns; ++column) {
      // A cell is two bytes, character then attribute: with 80 columns, row 1 column 2 has its
      // attribute at (80 + 2) * 2 + 1 = 165. An attribute of 31 comes out as 1F, so each line has
      // two digits per column.
      uint8_t attribute = picture.memory[static_cast<size_t>((row * columns + column) * 2 + 1)];
      text += hex[attribute >> 4];
      text += hex[attribute & 15];
    }
    text += '\n';
  }
  return text;
}

Result<void> writeSnapshot(const DisplayPicture& picture, const std::optional<StudyReport>& study,
                           const std::string& dir, const std::string& name, bool at4By3) {
  std::string base = dir + "/" + name;
  auto png = encodeScreenPng(picture);
  if (!png) return Failure{"cannot make the PNG picture for " + base + ".png: " + png.error()};
  std::vector<FileContents> files{{base + ".png", std::move(*png)},
                                  {base + ".json", snapshotJson(picture, study)}};
  if (at4By3) {
    auto shared = encodeScreenPng4By3(picture);
    if (!shared) return Failure{"cannot make the PNG picture for " + base + "-4x3.png: " + shared.error()};
    files.push_back({base + "-4x3.png", std::move(*shared)});
  }
  // Other modes get no .txt or .attr file.
  if (picture.textMode()) {
    files.push_back({base + ".txt", snapshotText(picture)});
    files.push_back({base + ".attr", snapshotAttributes(picture)});
  }
  // From the first temporary file to the last rename a second Ctrl+C waits.
  SignalHold hold;
  // The result is made before the hold is destroyed. If a second signal came meanwhile and this
  // was the last hold, its destructor ends the process and the caller never sees the result.
  return writeFilesInPlace(files);
}
