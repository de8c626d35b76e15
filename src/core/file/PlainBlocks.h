#pragma once

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace talvero {

// Skips whole blocks of eight UTF-16 code units that all lie from ' ' to U+D7FF
// and are none of the given ASCII characters: the bulk of most texts, which the
// XML writer copies and the quick reader passes over as they are. Returns the
// start of the first block it could not skip, or of the last piece shorter than
// a block; the caller goes on character by character from there.
template <class... Special>
inline const char16_t* SkipPlainBlocks(const char16_t* src, const char16_t* end, Special... special) {
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi16(0x20);
    const __m128i flip = _mm_set1_epi16(short(0x8000));
    const __m128i limit = _mm_set1_epi16(short((0xD800 - 0x20) ^ 0x8000));
    while (end - src >= 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        // c - ' ' below U+D800 - ' ', compared as unsigned numbers.
        __m128i plain = _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(v, first), flip), limit);
        ((plain = _mm_andnot_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(short(special))), plain)), ...);
        if (_mm_movemask_epi8(plain) != 0xFFFF) break;
        src += 8;
    }
#else
    (void)end;
    ((void)special, ...);
#endif
    return src;
}

}  // namespace talvero
