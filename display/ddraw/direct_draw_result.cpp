#include "display/ddraw/direct_draw_result.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct NamedResult {
    uint32_t code;
    const char* name;
};

// DirectDraw's own codes are failures of its facility (0x876) with the
// number the system's headers give each; four are the generic COM codes.
constexpr uint32_t Own(uint32_t number) { return 0x88760000u | number; }

constexpr NamedResult Names[] = {
    {0x80004005u, "DDERR_GENERIC"},
    {0x80070057u, "DDERR_INVALIDPARAMS"},
    {0x8007000Eu, "DDERR_OUTOFMEMORY"},
    {0x80004001u, "DDERR_UNSUPPORTED"},
    {Own(5), "DDERR_ALREADYINITIALIZED"},
    {Own(10), "DDERR_CANNOTATTACHSURFACE"},
    {Own(40), "DDERR_CURRENTLYNOTAVAIL"},
    {Own(55), "DDERR_EXCEPTION"},
    {Own(95), "DDERR_INCOMPATIBLEPRIMARY"},
    {Own(100), "DDERR_INVALIDCAPS"},
    {Own(120), "DDERR_INVALIDMODE"},
    {Own(130), "DDERR_INVALIDOBJECT"},
    {Own(145), "DDERR_INVALIDPIXELFORMAT"},
    {Own(150), "DDERR_INVALIDRECT"},
    {Own(160), "DDERR_LOCKEDSURFACES"},
    {Own(212), "DDERR_NOCOOPERATIVELEVELSET"},
    {Own(222), "DDERR_NODIRECTDRAWSUPPORT"},
    {Own(225), "DDERR_NOEXCLUSIVEMODE"},
    {Own(230), "DDERR_NOFLIPHW"},
    {Own(255), "DDERR_NOTFOUND"},
    {Own(320), "DDERR_NOT8BITCOLOR"},
    {Own(380), "DDERR_OUTOFVIDEOMEMORY"},
    {Own(430), "DDERR_SURFACEBUSY"},
    {Own(435), "DDERR_CANTLOCKSURFACE"},
    {Own(450), "DDERR_SURFACELOST"},
    {Own(460), "DDERR_SURFACENOTATTACHED"},
    {Own(480), "DDERR_TOOBIGSIZE"},
    {Own(540), "DDERR_WASSTILLDRAWING"},
    {Own(542), "DDERR_DDSCAPSCOMPLEXREQUIRED"},
    {Own(562), "DDERR_DIRECTDRAWALREADYCREATED"},
    {Own(563), "DDERR_NODIRECTDRAWHW"},
    {Own(564), "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {Own(565), "DDERR_NOEMULATION"},
    {Own(569), "DDERR_NOHWND"},
    {Own(570), "DDERR_HWNDSUBCLASSED"},
    {Own(571), "DDERR_HWNDALREADYSET"},
    {Own(572), "DDERR_NOPALETTEATTACHED"},
    {Own(581), "DDERR_EXCLUSIVEMODEALREADYSET"},
    {Own(582), "DDERR_NOTFLIPPABLE"},
    {Own(584), "DDERR_NOTLOCKED"},
    {Own(587), "DDERR_WRONGMODE"},
    {Own(589), "DDERR_NOTPALETTIZED"},
    {Own(590), "DDERR_UNSUPPORTEDMODE"},
    {Own(592), "DDERR_INVALIDSURFACETYPE"},
    {Own(602), "DDERR_NOFOCUSWINDOW"},
    {Own(693), "DDERR_NEWMODE"},
    {Own(696), "DDERR_NOMONITORINFORMATION"},
    {Own(697), "DDERR_NODRIVERSUPPORT"},
};

}  // namespace

const char* DirectDrawResultName(HRESULT result) {
    const auto code = static_cast<uint32_t>(result);
    for (const NamedResult& named : Names) {
        if (named.code == code) return named.name;
    }
    return nullptr;
}

std::string DirectDrawFailure(const char* call, HRESULT result) {
    char value[16];
    std::snprintf(value, sizeof value, "0x%08X", static_cast<unsigned>(result));
    std::string text = std::string(call) + " failed with ";
    const char* name = DirectDrawResultName(result);
    text += name ? std::string(name) + " (" + value + ")" : std::string(value);
    // The system's words, unless it has none for the failure.
    const char* reason = GetLastPlatformError();
    if (reason[0] != '\0' && std::strcmp(reason, "the system gave no reason") != 0) {
        text += std::string(": ") + reason;
    }
    return text;
}
