#pragma once
// The programs' icon for Windows, drawn from a sprite of our own art: an ICO
// file of square images, each the picture scaled nearest-neighbour to fit
// and centred, transparent around it and wherever the picture has its key.
//
// The file, every number little-endian:
//   ICONDIR      6 bytes: 0, type 1 (icon), the image count (16 bits each)
//   entries      16 bytes an image: width and height (8 bits each, 0 for
//                256), colour count 0, 0, planes 1, 32 bits per pixel (16
//                bits each), the image's size and its offset in the file
//                (32 bits each)
//   images       in entry order, each a BITMAPINFOHEADER (40 bytes, height
//                twice the image's: colours and mask), then the colours
//                (blue, green, red, alpha a pixel, bottom row first), then
//                the mask (1 bit a pixel, 1 transparent, the first pixel in
//                the highest bit, rows padded to 4 bytes, bottom row first)

#include <cstdint>
#include <string>
#include <vector>

struct IconPicture {
    const uint8_t* pixels;  // width x height indices, top row first
    int32_t width;
    int32_t height;
    const uint8_t* palette;  // 256 entries of red, green, blue
    int32_t key;             // the transparent index, or -1 for none
};

// The ICO bytes of picture at each of sides (1 to 256 each). False with the
// reason, and *out empty, for a picture or side it cannot show.
bool EncodeIcon(const IconPicture& picture, const std::vector<int32_t>& sides,
                std::vector<uint8_t>* out, std::string* reason);
