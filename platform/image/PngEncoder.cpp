/*
 * Turns a block of 32-bit pixels into a PNG held in a byte vector. PlatEncodePng copies the pixels
 * into an SDL surface, then has SDL2_image save that surface through a custom SDL_RWops whose
 * callbacks append to the caller's vector. The vector must be empty when saving starts, since its
 * size doubles as the stream position.
 */
#include "platform/image/PngEncoder.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <cstring>

#include "platform/image/ImageDecoder.h"

namespace {

// The library writes through an SDL_RWops; this one appends to a vector.
size_t SDLCALL VectorWrite(SDL_RWops* ctx, const void* p, size_t size, size_t num) {
    auto* out = static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1);
    const size_t n = size * num;
    const auto* bytes = static_cast<const uint8_t*>(p);
    out->insert(out->end(), bytes, bytes + n);
    // The count is in items, not bytes, as SDL's write contract asks; anything below num would
    // read as a failed write.
    return num;
}

Sint64 SDLCALL VectorSize(SDL_RWops* ctx) {
    return static_cast<Sint64>(static_cast<std::vector<uint8_t>*>(ctx->hidden.unknown.data1)->size());
}

// The encoder only appends; a seek that asks for the current end is answered.
Sint64 SDLCALL VectorSeek(SDL_RWops* ctx, Sint64 offset, int whence) {
    const Sint64 end = VectorSize(ctx);
    if ((whence == RW_SEEK_CUR || whence == RW_SEEK_END) && offset == 0) return end;
    if (whence == RW_SEEK_SET && offset == end) return end;
    return SDL_SetError("seek in an append-only stream");
}

size_t SDLCALL NoRead(SDL_RWops*, void*, size_t, size_t) {
    return 0;
}

// Frees the SDL_RWops alone: the vector behind data1 belongs to the caller and holds the result.
int SDLCALL FreeOnly(SDL_RWops* ctx) {
    SDL_FreeRW(ctx);
    return 0;
}

}  // namespace

bool PlatEncodePng(const uint8_t* pBgra, int nWidth, int nHeight, std::vector<uint8_t>* pOut) {
    pOut->clear();
    if (!pBgra || nWidth <= 0 || nHeight <= 0 || nWidth > 65535 || nHeight > 65535 ||
        static_cast<size_t>(nWidth) * static_cast<size_t>(nHeight) * 4 > kPlatImageMaxBytes)
        return false;
    // ARGB8888 words are blue, green, red, alpha in memory (little-endian).
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, nWidth, nHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return false;
    bool ok = SDL_LockSurface(s) == 0;
    if (ok) {
        const size_t rowBytes = static_cast<size_t>(nWidth) * 4;
        for (int y = 0; y < nHeight; ++y) {
            // Copied row by row because the surface's pitch may exceed the nWidth * 4 bytes of a
            // packed source row.
            std::memcpy(
                static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(y) * static_cast<size_t>(s->pitch),
                pBgra + static_cast<size_t>(y) * rowBytes, rowBytes);
        }
        SDL_UnlockSurface(s);
    }
    SDL_RWops* rw = ok ? SDL_AllocRW() : nullptr;
    if (rw) {
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->size = VectorSize;
        rw->seek = VectorSeek;
        rw->read = NoRead;
        rw->write = VectorWrite;
        rw->close = FreeOnly;
        rw->hidden.unknown.data1 = pOut;
        // The last argument makes the library close rw, which runs FreeOnly, so rw must not be
        // closed or used after this call.
        ok = IMG_SavePNG_RW(s, rw, 1) == 0;
    } else {
        ok = false;
    }
    SDL_FreeSurface(s);
    // A save that fails midway may already have appended bytes, so they are dropped here.
    if (!ok) pOut->clear();
    return ok;
}
