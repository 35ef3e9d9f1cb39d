/*
 * Decodes a strip of equally sized frames, from a file or from memory, through one shared reader.
 * Each frame is its own block, so a caller that frees one with ReleaseAnimationFrame must null its
 * pointer before releasing the strip.
 */
#include <cstdlib>

#include "assets/byte_reader.h"
#include "assets/data_files.h"

namespace {

AnimationStrip* ReadAnimationStrip(ByteReader* in) {
    if (!Announce(in, int64_t{AnimationFrames} * AnimationFrameBytes)) {
        return nullptr;
    }
    auto* strip = static_cast<AnimationStrip*>(AllocateBlock(in, sizeof(AnimationStrip)));
    if (strip == nullptr) {
        return nullptr;
    }
    // All pointers are nulled before the first frame is allocated: if reading frame 2 fails,
    // ReleaseAnimationStrip frees frames 0 to 2 and passes null, which std::free ignores, for the
    // rest.
    for (uint8_t*& frame : strip->frames) {
        frame = nullptr;
    }
    for (uint8_t*& frame : strip->frames) {
        frame = static_cast<uint8_t*>(AllocateBlock(in, AnimationFrameBytes));
        if (frame == nullptr || !ReadBytes(in, frame, AnimationFrameBytes)) {
            ReleaseAnimationStrip(strip);
            return nullptr;
        }
    }
    return strip;
}

}  // namespace

AnimationStrip* LoadAnimationStrip(const char* fileName, std::string* reason) {
    return DecodeFile(fileName, reason, ReadAnimationStrip);
}

AnimationStrip* DecodeAnimationStrip(const uint8_t* bytes, size_t size, std::string* reason) {
    return DecodeMemory(bytes, size, reason, ReadAnimationStrip);
}

void ReleaseAnimationFrame(uint8_t* frame) { std::free(frame); }

void ReleaseAnimationStrip(AnimationStrip* strip) {
    if (strip == nullptr) {
        return;
    }
    for (uint8_t* frame : strip->frames) {
        ReleaseAnimationFrame(frame);
    }
    std::free(strip);
}
