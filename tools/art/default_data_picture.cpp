#include "tools/art/default_data_parts.h"

namespace default_data {

Picture BlankPicture(int width, int height, uint8_t fill) {
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(static_cast<size_t>(width) * height, fill);
    return picture;
}

void PutPixel(Picture& picture, int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
    picture.pixels[static_cast<size_t>(y) * picture.width + x] = static_cast<uint8_t>(colour);
}

int PixelAt(const Picture& picture, int x, int y, int outside) {
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return outside;
    return picture.pixels[static_cast<size_t>(y) * picture.width + x];
}

void OutlineShapes(Picture& picture, uint8_t key, uint8_t outline) {
    Picture before = picture;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            if (PixelAt(before, x, y, key) != key) continue;
            int around[4] = {PixelAt(before, x - 1, y, key), PixelAt(before, x + 1, y, key),
                             PixelAt(before, x, y - 1, key), PixelAt(before, x, y + 1, key)};
            for (int value : around)
                if (value != key && value != outline) {
                    PutPixel(picture, x, y, outline);
                    break;
                }
        }
}

namespace {

// Whether (px, py) lies on one side of every edge of the polygon whose
// corners are points scaled by `scale`: inside it, for a convex one.
bool OnOneSideOfEdges(const int (*points)[2], int count, int scale, int px, int py) {
    int sign = 0;
    for (int i = 0; i < count; ++i) {
        int ax = scale * points[i][0], ay = scale * points[i][1];
        int bx = scale * points[(i + 1) % count][0], by = scale * points[(i + 1) % count][1];
        int64_t cross = int64_t{bx - ax} * (py - ay) - int64_t{by - ay} * (px - ax);
        if (cross == 0) continue;
        int side = cross > 0 ? 1 : -1;
        if (sign == 0) sign = side;
        else if (side != sign) return false;
    }
    return true;
}

}  // namespace

bool InsideConvex(const int (*points)[2], int count, int x, int y) {
    // Twice the pixel centre against each edge, all on one side.
    return OnOneSideOfEdges(points, count, 2, 2 * x + 1, 2 * y + 1);
}

bool InsideStar(int centreX16, int centreY16, int outer16, int inner16, int x, int y) {
    // Cosines and sines of k * 36 degrees, in 1/1024, k = 0..9.
    static const int cosines[10] = {1024, 828, 316, -316, -828, -1024, -828, -316, 316, 828};
    static const int sines[10] = {0, 602, 974, 974, 602, 0, -602, -974, -974, -602};
    int vertex[10][2];
    for (int k = 0; k < 10; ++k) {
        int radius = (k & 1) ? inner16 : outer16;
        // Start straight up and go round clockwise on screen.
        vertex[k][0] = centreX16 + radius * sines[k] / 1024;
        vertex[k][1] = centreY16 - radius * cosines[k] / 1024;
    }
    int px = x * 16 + 8, py = y * 16 + 8;
    // The inner pentagon and the five points, each a triangle on it.
    int pentagon[5][2];
    for (int k = 0; k < 5; ++k) {
        pentagon[k][0] = vertex[2 * k + 1][0];
        pentagon[k][1] = vertex[2 * k + 1][1];
    }
    auto inside = [&](const int (*points)[2], int count) {
        return OnOneSideOfEdges(points, count, 1, px, py);
    };
    if (inside(pentagon, 5)) return true;
    for (int k = 0; k < 5; ++k) {
        int point[3][2] = {{vertex[(2 * k + 9) % 10][0], vertex[(2 * k + 9) % 10][1]},
                           {vertex[2 * k][0], vertex[2 * k][1]},
                           {vertex[2 * k + 1][0], vertex[2 * k + 1][1]}};
        if (inside(point, 3)) return true;
    }
    return false;
}

}  // namespace default_data
