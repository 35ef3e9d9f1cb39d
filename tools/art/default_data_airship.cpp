/*
 * Draws the airship sprite in palette indices with integer arithmetic alone. MakeAirship starts
 * from a picture filled with the key colour and lets each part paint over the ones before, so the
 * order of its calls decides what lies in front. Colours are a ramp's base plus a shade in the low
 * four bits, which lets later steps darken a pixel by subtracting. Several shapes measure in
 * doubled coordinates, so that half pixels stay whole numbers.
 */
#include "tools/art/default_data_parts.h"

namespace default_data {

namespace {

constexpr int Width = 160;
constexpr int Height = 96;

// The envelope: a body of revolution along a horizontal axis, blunt at the
// nose (right) and drawn out toward the tail (left).
constexpr int CentreX = 88, CentreY = 34;
// With CentreX 88 the hull covers columns 16 to 145, 72 toward the tail and 58 toward the nose.
constexpr int HalfHeight = 25, NoseLength = 58, TailLength = 72;

// Sines of the seams' latitudes, in 1/256.
constexpr int Seams[] = {-200, -110, -30, 190};
// Sines in 1/256 as well; y grows downward, so positive values lie below the axis.
constexpr int StripeTop = 70, StripeBottom = 150;

// Half height of the envelope at column x in 1/16 pixel, 0 beyond its ends.
int ProfileAt(int x) {
    // Twice the distance from the centre to the middle of the pixel; nx below is that distance as
    // a share of the half length, in 1/256.
    int dx = 2 * x + 1 - 2 * CentreX;
    int length = dx >= 0 ? NoseLength : TailLength;
    int nx = dx * 256 / (2 * length);
    if (nx <= -256 || nx >= 256) return 0;
    // At a root of 256 this gives 25 * 256 / 16 = 400, which is 25 pixels in sixteenths.
    return HalfHeight * SquareRoot(65536 - nx * nx) / 16;
}

void Fin(Picture& picture, const int (*points)[2], int count, int hingeX) {
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            if (!InsideConvex(points, count, x, y)) continue;
            // The neighbours are tested against the shape, not the picture, so what is already
            // painted there does not disturb the edges. Of the colours below the last match wins:
            // the bottom edge beats the top and left ones, and those beat the hinge.
            bool top = !InsideConvex(points, count, x, y - 1), bottom = !InsideConvex(points, count, x, y + 1);
            bool left = !InsideConvex(points, count, x - 1, y);
            int colour = Crimson + 9;
            if (x < hingeX) colour = Crimson + 8;
            if (x == hingeX) colour = Crimson + 4;
            if (top || left) colour = Gold + 11;
            if (bottom) colour = Crimson + 5;
            PutPixel(picture, x, y, colour);
        }
}

void Envelope(Picture& picture) {
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            int dx = 2 * x + 1 - 2 * CentreX, dy = 2 * y + 1 - 2 * CentreY;
            int length = dx >= 0 ? NoseLength : TailLength;
            // nx, ny and nz form the surface normal in 1/256. Points with d2 above 65536 lie
            // outside the hull, and skipping them keeps the root's argument from going negative.
            int nx = dx * 256 / (2 * length), ny = dy * 256 / (2 * HalfHeight);
            int d2 = nx * nx + ny * ny;
            if (d2 > 65536) continue;
            int nz = SquareRoot(65536 - d2);
            // Light from the upper left, in front.
            int light = (-nx * 60 - ny * 150 + nz * 190) / 256;
            // A surface facing the viewer has nz 256, so light is 190 and the shade 8 + 1330 / 230
            // = 13.
            int shade = Clamp(8 + light * 7 / 230, 2, 14);
            int across = SquareRoot(65536 - nx * nx);                   // the cross-section's radius
            // Dividing by the local radius makes the stripe narrow with the hull toward both ends.
            int latitude = across > 0 ? ny * 256 / across : 0;          // sine of the angle round the axis
            int colour = Cream + shade;
            if (latitude >= StripeTop && latitude <= StripeBottom) colour = Crimson + Clamp(shade, 3, 13);
            // The nose cap, columns 138 to 145; set last, it replaces the stripe there.
            if (dx > 2 * (NoseLength - 8)) colour = Gold + Clamp(shade, 4, 14);
            PutPixel(picture, x, y, colour);
        }
    // Seams along the gores and the rings of the frame, drawn per column.
    for (int x = 0; x < Width; ++x) {
        int half = ProfileAt(x);
        if (half == 0) continue;
        for (int seam : Seams) {
            // Adding 8 before dividing by 16 rounds to a pixel: half 320 and seam 190 give 237,
            // then 245 / 16 = 15 rows below CentreY.
            int y = CentreY + (half * seam / 256 + 8) / 16;
            int here = PixelAt(picture, x, y, SweepingSpriteKey);
            // Only shades above 3 are darkened, so subtracting 2 cannot slip into the ramp below.
            if (here != SweepingSpriteKey && (here & 15) > 3) PutPixel(picture, x, y, here - 2);
        }
        for (int trim : {StripeTop - 12, StripeBottom + 12}) {
            int y = CentreY + (half * trim / 256 + 8) / 16;
            if (PixelAt(picture, x, y, SweepingSpriteKey) != SweepingSpriteKey && x < CentreX + NoseLength - 8) PutPixel(picture, x, y, Gold + 11);
        }
        bool ring = ((x - 20) % 14) == 0 && x < CentreX + NoseLength - 8;
        if (ring)
            for (int y = 0; y < Height; ++y) {
                int here = PixelAt(picture, x, y, SweepingSpriteKey);
                // Gold is left alone so that the trim lines just drawn are not broken by the
                // rings.
                if (here != SweepingSpriteKey && (here & 15) > 2 && (here & 0xF0) != Gold) PutPixel(picture, x, y, here - 1);
            }
    }
}

// A gold roundel with a blue field and a white star, the fleet's mark.
void Roundel(Picture& picture, int cx, int cy) {
    for (int y = cy - 8; y <= cy + 8; ++y)
        for (int x = cx - 8; x <= cx + 8; ++x) {
            int dx = 2 * (x - cx), dy = 2 * (y - cy);
            // Doubled distances: the roundel reaches 7.5 pixels from its centre, and the blue
            // field 5.5.
            int d2 = dx * dx + dy * dy;
            if (d2 > 15 * 15) continue;
            int colour;
            if (d2 > 11 * 11) colour = dx + dy < 0 ? Gold + 13 : Gold + 8;
            else colour = Royal + 7 - (dx + dy) / 8;
            PutPixel(picture, x, y, colour);
        }
    for (int y = cy - 6; y <= cy + 6; ++y)
        for (int x = cx - 6; x <= cx + 6; ++x)
            if (InsideStar(cx * 16 + 8, cy * 16 + 8, 88, 36, x, y)) PutPixel(picture, x, y, White);
}

void Gondola(Picture& picture) {
    const int top = 66, sternX = 62, bowX = 124, deepestX = 90, depth = 15;
    // Rigging from the envelope down to the rail.
    const int lines[][2] = {{72, 66}, {84, 80}, {100, 100}, {112, 116}};
    for (auto& line : lines) {
        // Starts one pixel above the hull's lower edge; the envelope is painted later and covers
        // the overlap, leaving no gap.
        int fromY = CentreY + (ProfileAt(line[0]) + 8) / 16 - 1;
        for (int y = fromY; y < top - 2; ++y) {
            // The divisor is positive here, because the loop body runs only when fromY is less
            // than top - 2.
            int x = line[0] + (line[1] - line[0]) * (y - fromY) / (top - 2 - fromY);
            PutPixel(picture, x, y, Earth + 4);
        }
    }
    for (int x = sternX; x <= bowX; ++x) {
        int span = x >= deepestX ? bowX - deepestX : deepestX - sternX;
        // Runs from -256 at the stern through 0 at the deepest column to 256 at the bow, so the
        // keel is two quarter ellipses. At column 90 the bottom is 66 + 15 = 81.
        int t = (x - deepestX) * 256 / span;
        int bottom = top + depth * SquareRoot(65536 - t * t) / 256;
        if (x <= sternX + 1) bottom = top + 8;  // the flat transom
        for (int y = top; y <= bottom; ++y) {
            int row = y - top;
            int colour = (row % 3 == 2) ? Earth + 5 : Earth + 9 - row / 4;
            if (y == bottom) colour = Earth + 3;
            PutPixel(picture, x, y, colour);
        }
        // Rail and posts.
        PutPixel(picture, x, top - 1, Gold + 10);
        if ((x - sternX) % 6 == 0) PutPixel(picture, x, top - 2, Gold + 8);
        if (x <= bowX - 2) PutPixel(picture, x, top - 3, Gold + 12);
    }
    // Lit windows along the cabin.
    for (int k = 0; k < 5; ++k) {
        int wx = 70 + 10 * k, wy = top + 3;
        for (int y = wy; y < wy + 4; ++y)
            for (int x = wx; x < wx + 5; ++x) {
                bool corner = (y == wy || y == wy + 3) && (x == wx || x == wx + 4);
                bool frame = y == wy || y == wy + 3 || x == wx || x == wx + 4;
                // Skipped corners keep the hull's colour, which rounds the windows.
                if (!corner) PutPixel(picture, x, y, frame ? Gold + 6 : (x == wx + 1 && y == wy + 1 ? Glint : LampLight));
            }
    }
}

// The engine at the stern and its spinning propeller, blurred to a disc.
void Engine(Picture& picture) {
    for (int y = 68; y <= 78; ++y)
        for (int x = 48; x <= 63; ++x) {
            // The axis is at row 73. Only columns left of 53 add a horizontal distance, giving a
            // round end on a straight body of radius 5.5.
            int dy = 2 * y + 1 - 147, dx = x < 53 ? 2 * (53 - x) : 0;
            if (dx * dx + dy * dy > 121) continue;
            int colour = Stone + 10 - dy / 3;
            if (dy < -6) colour = Stone + 13;
            if ((x & 3) == 0 && x > 53) colour -= 2;
            PutPixel(picture, x, y, colour);
        }
    for (int y = 58; y <= 88; ++y) {
        int dy = 2 * (y - 73);
        bool blade = (dy >= -28 && dy <= -16) || (dy >= 16 && dy <= 28);
        // Rows 58 to 88 keep dy within 30 either way, so the root's argument stays at 0 or more.
        int half = 3 * SquareRoot(900 - dy * dy) / 30;  // the blur's half width, 0..3
        for (int x = 45 - half; x <= 45 + half; ++x) {
            // Outside the blades every other pixel is left as it was, so the disc looks half
            // transparent.
            if (blade && x >= 44 && x <= 46) PutPixel(picture, x, y, x == 44 ? Grey + 9 : Grey + 6);
            else if (((x + y) & 1) == 0) PutPixel(picture, x, y, Grey + 12);
        }
    }
    for (int y = 72; y <= 74; ++y)
        for (int x = 44; x <= 47; ++x) PutPixel(picture, x, y, Gold + (y == 72 ? 13 : 9));
}

}  // namespace

Picture MakeAirship() {
    Picture picture = BlankPicture(Width, Height, SweepingSpriteKey);
    const int upperFin[][2] = {{18, 5}, {36, 5}, {54, 26}, {26, 26}};
    const int lowerFin[][2] = {{26, 42}, {54, 42}, {36, 63}, {18, 63}};
    const int sideFin[][2] = {{8, 31}, {46, 30}, {46, 38}, {8, 36}};
    Fin(picture, upperFin, 4, 24);
    Fin(picture, lowerFin, 4, 24);
    Engine(picture);
    Gondola(picture);
    // Covers the roots of the upper and lower fins and the tops of the rigging, so it follows
    // them; the side fin and roundel lie on the hull and come after. The outline is last because
    // it needs the finished silhouette.
    Envelope(picture);
    Fin(picture, sideFin, 4, 16);
    Roundel(picture, 108, 28);
    OutlineShapes(picture, SweepingSpriteKey, Outline);
    return picture;
}

}  // namespace default_data
