#pragma once
// A Tiled JSON text as nlohmann's tree, but with its arrays of gids held
// apart as 32-bit gids. nlohmann holds each number as a 16-byte value inside
// growing containers: a 10000 x 10000 map read as a plain tree peaks at about
// 4 GB where its cells need 400 MB.
//
// A gid array is an array that is the value of a member named "data" and is
// not inside another gid array (Tiled writes a tile layer's cells so). In the
// tree it is a marker, a binary value (which no JSON text yields), that
// GidArrayOf turns into its record. The text is read in two passes over
// nlohmann's SAX events:
// - SurveyTmj keeps only the root's members the caller names and each gid
//   array's count of entries;
// - ReadTmjTree builds the tree and keeps the gids of exactly those arrays
//   whose count is the one the caller wants (the map's width x height), each
//   reserved at its size; every other array keeps its count and its first
//   entry that is not a gid, never its gids.
// So the memory follows what the map needs whatever the order of the members
// in the file, and a map whose sizes refuse it keeps no cells at all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

// How much of a value is shown: refusals show at most 24 bytes of it; the one
// more tells a longer value from its cut.
constexpr size_t TmjShownBytes = 25;

struct TmjSurvey {
    // The named members of the root object as the tree has them (the last of
    // a repeated name); a container as an empty one of its kind.
    nlohmann::json root = nlohmann::json::object();
    std::vector<size_t> gidArrayEntries;  // in the text's order
};

// False for text that is not a JSON object.
bool SurveyTmj(const std::string& text, const std::vector<std::string>& rootMembers,
               TmjSurvey* survey);

struct TmjGidArray {
    size_t entries = 0;
    // When kept: the gids up to the first entry that is not one.
    std::vector<uint32_t> gids;
    // The first entry that is not a gid (an unsigned number below 2^32): its
    // place from 1, 0 when there is none, and its compact JSON as written,
    // cut to TmjShownBytes.
    size_t otherPlace = 0;
    std::string otherShown;
};

struct TmjTree {
    nlohmann::json root;
    std::vector<TmjGidArray> gidArrays;
};

// keptEntries: the count of the arrays whose gids are kept; 0 keeps none.
// False for text that is not a JSON object.
bool ReadTmjTree(const std::string& text, const TmjSurvey& survey, size_t keptEntries,
                 TmjTree* tree);

// The record of the gid array `value` stands for, or null for any other value.
TmjGidArray* GidArrayOf(TmjTree* tree, const nlohmann::json& value);

// The value as compact JSON, cut to at most `limit` bytes at the start of a
// character; a gid array as written. Members of an object come in the tree's
// order, which sorts their names.
std::string ShownJson(const nlohmann::json& value, size_t limit);

// The text cut to at most `limit` bytes at the start of a character.
std::string CutText(const std::string& text, size_t limit);
