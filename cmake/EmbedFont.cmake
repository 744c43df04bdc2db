# Turns the 2048-byte font file into a C++ table.
file(READ ${INPUT} HEX HEX)
string(LENGTH "${HEX}" LEN)
if(NOT LEN EQUAL 4096)
  message(FATAL_ERROR "${INPUT} must hold 2048 bytes")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," BYTES "${HEX}")
file(WRITE ${OUTPUT} "#include \"pc/Font.h\"\n// Generated from data/font/cp437-8x8.bin.\nconst uint8_t cp437Font[256][8] = {${BYTES}};\n")
