// The drawing routines BlitPicture chooses among, one per row and column of
// its choice table (32-bit and palette pictures).
#pragma once

enum class BlitRoutine {
    RowCopy,  // whole rows of a 32-bit picture without key or alpha, at full opacity
    DrawFaded32,
    DrawFadedPal,
    DrawRotated32,
    DrawRotatedPal,
    DrawRotatedSmooth32,  // also the smooth form of 32-bit pictures with alpha
    DrawRotatedSmoothPal,
    DrawRotatedSmoothAlphaPal,
    DrawRotatedAlpha32,
    DrawRotatedAlphaPal,
    DrawAlpha32,
    DrawAlphaPal,
    DrawAlphaMasked32,  // OF_OPAQUE_ONLY: only onto opaque target pixels
    DrawAlphaMaskedPal,
    InvertRotated32,  // OF_INVERT with a keyed picture, at every angle
    InvertRotatedPal,
};
