#pragma once
// The pieces of the commands' arguments that more than one command reads.
// Each parser yields an empty string when the text is good, else the one line
// that says what is wrong with it, naming the option and its limits.

#include <cstdint>
#include <string>

constexpr int64_t LargestScreenSide = 32767;

// "--help" or "-h".
bool IsHelp(const char* argument);

// A whole decimal number within [lowest, highest].
std::string ParseNumber(const std::string& option, const std::string& text, int64_t lowest,
                        int64_t highest, int64_t* value);

// Two numbers within [lowest, highest] with separator between them ("640x480",
// "10,20"); form names them for the message ("WxH").
std::string ParseNumberPair(const std::string& option, const std::string& text, char separator,
                            const char* form, const char* what, int64_t lowest, int64_t highest,
                            int64_t* first, int64_t* second);

// --size WxH: sides 1 to LargestScreenSide.
std::string ParseScreenSize(const std::string& text, int32_t* width, int32_t* height);
