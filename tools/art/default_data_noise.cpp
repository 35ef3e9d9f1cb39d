/*
 * Turns integer coordinates and a seed into repeatable noise, and supplies integer maths helpers.
 * SmoothNoise finds the lattice cell around a pixel, hashes its four corners and blends them with
 * eased weights. Nothing is stored between calls, so equal arguments give equal results.
 */
#include "tools/art/default_data_parts.h"

namespace default_data {

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c) {
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

namespace {

int Wrap(int value, int period) {
    if (period <= 0) return value;
    int wrapped = value % period;
    return wrapped < 0 ? wrapped + period : wrapped;
}

int FloorDiv(int value, int divisor) {
    // C++ division truncates towards zero, so a negative inexact quotient steps down: -1 by 4
    // gives -1, leaving offset 3 in the cell.
    int quotient = value / divisor;
    if ((value % divisor != 0) && ((value < 0) != (divisor < 0))) --quotient;
    return quotient;
}

int LatticeValue(int cx, int cy, int periodCells, uint32_t seed) {
    return static_cast<int>(Hash(static_cast<uint32_t>(Wrap(cx, periodCells)),
                                 static_cast<uint32_t>(Wrap(cy, periodCells)), seed) >> 24);
}

// Smoothstep on 0..256, result 0..256.
int Ease(int t) { return (t * t * (768 - 2 * t)) >> 16; }

}  // namespace

int SmoothNoise(int x, int y, int cell, int period, uint32_t seed) {
    // The period should be a multiple of cell: 16 with cell 5 gives 3 cells and repeats every 15
    // pixels.
    int periodCells = period > 0 ? period / cell : 0;
    int cx = FloorDiv(x, cell);
    int cy = FloorDiv(y, cell);
    int fx = Ease((x - cx * cell) * 256 / cell);
    int fy = Ease((y - cy * cell) * 256 / cell);
    int v00 = LatticeValue(cx, cy, periodCells, seed);
    int v10 = LatticeValue(cx + 1, cy, periodCells, seed);
    int v01 = LatticeValue(cx, cy + 1, periodCells, seed);
    int v11 = LatticeValue(cx + 1, cy + 1, periodCells, seed);
    int top = v00 * 256 + (v10 - v00) * fx;
    int bottom = v01 * 256 + (v11 - v01) * fx;
    return (top * 256 + (bottom - top) * fy) >> 16;
}

int SquareRoot(int64_t value) {
    // Also keeps negatives out of the loop below, which would never end once bit reached 0.
    if (value <= 0) return 0;
    int64_t root = 0;
    int64_t bit = int64_t{1} << 62;
    while (bit > value) bit >>= 2;
    while (bit != 0) {
        // Settles one binary digit of the root per pass: for 10, bit 4 leaves 6 with root 4, then
        // bit 1 leaves 1 with root 3.
        if (value >= root + bit) {
            value -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
        bit >>= 2;
    }
    return static_cast<int>(root);
}

int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

}  // namespace default_data
