#include "tools/art/default_data_parts.h"

#include <algorithm>

namespace default_data {

namespace {

constexpr int FrameBytes = CoinFrameWidth * CoinFrameHeight;
constexpr int Radius = 20;     // of the coin's face, in pixels
constexpr int Thickness = 5;   // of its rim
constexpr int CentreX = 25, CentreY = 27;

// The coin makes a whole turn about its upright axis in ten frames, 36
// degrees a frame; sines and cosines in 1/256.
constexpr int Cosine[CoinFrames] = {256, 207, 79, -79, -207, -256, -207, -79, 79, 207};
constexpr int Sine[CoinFrames] = {0, 150, 243, 243, 150, 0, -150, -243, -243, -150};
// It bobs gently as it turns, and its shadow on the ground follows.
constexpr int Bob[CoinFrames] = {0, -1, -2, -3, -3, -3, -2, -1, 0, 0};

// The face design in the coin's own coordinates (sixteenths of a pixel from
// its centre): a star on the front, a crescent moon on the back.
bool InDesign(bool front, int u16, int v16) {
    if (front) return InsideStar(8, 8, 12 * 16, 5 * 16, u16 >> 4, v16 >> 4);
    int64_t outer = int64_t{u16} * u16 + int64_t{v16} * v16;
    int64_t du = u16 - 5 * 16, dv = v16 + 3 * 16;
    int64_t inner = du * du + dv * dv;
    return outer <= (12 * 16) * (12 * 16) && inner > (10 * 16) * (10 * 16);
}

int FaceColour(bool front, int u16, int v16) {
    int64_t r2 = int64_t{u16} * u16 + int64_t{v16} * v16;
    int r16 = SquareRoot(r2);
    int light = -(u16 + v16) / 48;  // brighter toward the upper left
    // A raised rim, lit on its upper left and shaded on its lower right.
    if (r16 > (Radius - 3) * 16) return Gold + Clamp(10 + light * 2, 6, 14);
    if (r16 > (Radius - 4) * 16) return Gold + 6;
    // Raised design: lit edges toward the light, shaded edges away from it.
    if (InDesign(front, u16, v16)) {
        if (!InDesign(front, u16 - 16, v16 - 16)) return Gold + 14;
        if (!InDesign(front, u16 + 16, v16 + 16)) return Gold + 6;
        return Gold + Clamp(11 + light / 2, 9, 13);
    }
    return Gold + Clamp(9 + light / 2, 7, 11);
}

void DrawFrame(uint8_t* frame, int f) {
    auto put = [&](int x, int y, int colour) {
        if (x >= 0 && y >= 0 && x < CoinFrameWidth && y < CoinFrameHeight)
            frame[y * CoinFrameWidth + x] = static_cast<uint8_t>(colour);
    };
    std::fill(frame, frame + FrameBytes, Black);
    // Shadow on the ground, smaller while the coin is higher.
    int shadowHalf2 = 2 * (14 + Bob[f]), shadowHigh2 = 5;  // half pixels
    for (int y = 52; y <= 58; ++y)
        for (int x = 0; x < CoinFrameWidth; ++x) {
            int64_t dx = 2 * x + 1 - 2 * CentreX, dy = 2 * y + 1 - 2 * 55;
            if (dx * dx * shadowHigh2 * shadowHigh2 + dy * dy * shadowHalf2 * shadowHalf2 <=
                int64_t{shadowHalf2} * shadowHalf2 * shadowHigh2 * shadowHigh2)
                put(x, y, Grey + 3);
        }
    bool front = Cosine[f] > 0;
    int facing = front ? 1 : -1;
    int absCos = std::abs(Cosine[f]);
    int centreY = CentreY + Bob[f];
    // The visible face sits half the thickness toward the viewer; the rim
    // fills the sweep from there to the hidden face.
    int faceShift16 = facing * Thickness * 8 * Sine[f] / 256;
    int backShift16 = -faceShift16;
    for (int y = 0; y < CoinFrameHeight; ++y) {
        int v16 = (y - centreY) * 16 + 8;
        if (std::abs(v16) >= Radius * 16) continue;
        int half16 = SquareRoot(int64_t{Radius * 16} * (Radius * 16) - int64_t{v16} * v16);
        int faceHalf16 = half16 * absCos / 256;
        for (int x = 0; x < CoinFrameWidth; ++x) {
            int x16 = (x - CentreX) * 16 + 8;
            int fromFace = x16 - faceShift16;
            if (std::abs(fromFace) <= faceHalf16) {
                int u16 = fromFace * 256 / absCos;
                if (!front) u16 = -u16;  // the back is seen from behind
                put(x, y, FaceColour(front, u16, v16));
                continue;
            }
            int low = std::min(faceShift16, backShift16) - faceHalf16;
            int high = std::max(faceShift16, backShift16) + faceHalf16;
            if (x16 >= low && x16 <= high) {
                // The milled edge: fine ridges that run round the rim.
                int ridge = ((y + f) & 1) ? Gold + 5 : Gold + 7;
                if (v16 < -Radius * 8) ridge += 2;
                put(x, y, ridge);
            }
        }
    }
    // Outline the coin and its shadow in a dark brown that is not the key.
    std::vector<uint8_t> before(frame, frame + FrameBytes);
    for (int y = 0; y < CoinFrameHeight; ++y)
        for (int x = 0; x < CoinFrameWidth; ++x) {
            if (before[y * CoinFrameWidth + x] != Black) continue;
            bool touches = false;
            const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            for (auto& s : step) {
                int nx = x + s[0], ny = y + s[1];
                if (nx < 0 || ny < 0 || nx >= CoinFrameWidth || ny >= CoinFrameHeight) continue;
                int there = before[ny * CoinFrameWidth + nx];
                if (there >= Gold && there < Gold + 16) touches = true;
            }
            if (touches) put(x, y, Earth + 2);
        }
    // A glint as the face swings into the light.
    if (f == 0 || f == 9) {
        int gx = CentreX - 9, gy = centreY - 10, size = f == 0 ? 4 : 2;
        for (int d = -size; d <= size; ++d) {
            put(gx + d, gy, std::abs(d) <= 1 ? White : Glint);
            put(gx, gy + d, std::abs(d) <= 1 ? White : Glint);
        }
    }
}

}  // namespace

std::vector<uint8_t> MakeCoinFrames() {
    std::vector<uint8_t> frames(static_cast<size_t>(FrameBytes) * CoinFrames, Black);
    for (int f = 0; f < CoinFrames; ++f) DrawFrame(frames.data() + static_cast<size_t>(f) * FrameBytes, f);
    return frames;
}

}  // namespace default_data
