#pragma once
// Whole numbers from the text of a Tiled file, range-checked: pugixml's and
// the JSON library's own conversions wrap or clamp silently, and a size the
// file did not really give must not reach an allocation.

#include <cstdint>
#include <string>

// value receives the decimal integer in text when it lies in [smallest,
// largest]; false with a reason naming `what` otherwise:
//   "width is \"-3\"; it must be 1 to 32767"
bool ParseWholeNumber(const std::string& text, const std::string& what, int64_t smallest,
                      int64_t largest, int64_t* value, std::string* reason);
