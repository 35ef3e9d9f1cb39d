#pragma once
// The palette as a GIMP palette (.gpl), which GIMP, Aseprite and Inkscape read:
//   GIMP Palette
//   Name: pALISTO
//   Columns: 16
//   #
//     0   0   0	0 key of rimbo.bin
//    12 200   7	1
// One entry a line, "red green blue" then the entry's name; ours are named by
// their index, and the three key colours say which picture they are the key of.

#include <cstdint>
#include <string>

// palette: 256 entries of red, green, blue.
std::string FormatGimpPalette(const uint8_t* palette);

// Fills palette (768 bytes) from a .gpl: its entries in order, entries it does
// not have black; entries, when given, receives how many it has. A UTF-8
// byte-order mark before the first line is allowed (editors on Windows write
// one). Refused, with the reason after "file: ": no "GIMP Palette"
// first line, an entry that is not three numbers 0 to 255 (with its line),
// more than 256 entries, none at all.
bool ParseGimpPalette(const std::string& text, const std::string& file, uint8_t* palette,
                      std::string* reason, int32_t* entries = nullptr);
