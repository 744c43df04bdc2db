#pragma once
#include <string>
#include <vector>

#include "pc/Display.h"

// What the screen says, for a reader who cannot see it: the 25 rows of a
// picture as UTF-8 text, trailing blanks cut. A text mode gives its cells;
// a graphics screen gives each character cell whose lit pixels, all of one
// colour, are exactly a letter, digit or sign of the font, and a blank for
// any other cell (bars, boxes, lines).
std::vector<std::string> screenLines(const DisplayPicture& picture);

// One row of a text mode's cells as UTF-8, every column, blanks and all.
std::string textRow(const DisplayPicture& picture, int row);
