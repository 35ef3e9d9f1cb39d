#pragma once
// The cells of a Tiled tile layer from the text its data holds, in each of the
// encodings Tiled writes: CSV, and base64 of little-endian 32-bit gids either
// as they are or compressed with zlib or gzip. The count must be exactly
// `expected` (the map's width x height); a compressed stream is inflated in
// steps that grow with what it really holds, and never beyond that count, so
// neither the map's claimed size nor the stream's can make us allocate more
// than the cells it truly gives. Reasons name the encoding and the place:
//   "CSV value 17 is \"x3\", not a tile id"
//   "the layer holds 96 cells; the map has 108"
//   "zlib data is damaged: incorrect header check"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

bool DecodeCsvCells(const std::string& text, size_t expected, std::vector<uint32_t>* cells,
                    std::string* reason);

// compression: "" (none), "zlib" or "gzip"; any other is refused by name.
bool DecodeBase64Cells(const std::string& text, const std::string& compression, size_t expected,
                       std::vector<uint32_t>* cells, std::string* reason);

// The refusal of a layer with another number of cells than the map.
std::string CellCountReason(size_t found, size_t expected);
