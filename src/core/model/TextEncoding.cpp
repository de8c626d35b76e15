/*
 * Converts document text between QString and bytes, encodes bytes in base64 fashion with the
 * 64-character document alphabet and no padding, and applies the text escapes the document format
 * uses. EncodeTextBytes picks Windows-1252 when every character has a byte there and those bytes
 * would not read back as UTF-8, and UTF-8 otherwise; DecodeTextBytes reverses that choice through
 * ClassifyBytes, so the two round-trip. The scrambled file form is "xmlText=", the encoded bytes
 * and "eof=true". WrapDocumentBody builds it in one allocation, ScrambledDocumentWriter streams it
 * piece by piece, and UnwrapDocumentToUtf8 and decryptBase64 strip the eight characters at each
 * end. Every lookup table is built at compile time from kCp1252High and the alphabet.
 */
#include "core/model/TextEncoding.h"

#include "core/diag/TalveroError.h"

#include <QStringDecoder>
#include <QStringView>

#include <array>
#include <cstdint>
#include <cstring>

namespace talvero {

// Declared extern in the header, so this definition has external linkage.
constexpr char kDocumentAlphabet[] = "F2YP7fL9TmwjnoOKJMzbQcvZpqXi5urV$asIERCgy3GtAD01UN_BH6dxle8h4SWk";

namespace {

// sizeof counts the terminating null, so 65 means exactly 64 digits, one for each six-bit value.
static_assert(sizeof(kDocumentAlphabet) == 65, "the document alphabet has 64 characters");

// ---------------------------------------------------------------------------
// Windows-1252

// Bytes 0x80 to 0x9F. The five bytes the code page leaves undefined stand for
// the C1 control character of the same value, so that every byte round-trips.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Maps every byte to its character: only bytes 0x80 to 0x9F differ from Latin-1, and those come
// from kCp1252High.
constexpr std::array<char16_t, 256> MakeCp1252ToUnicode()
{
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = (b >= 0x80 && b < 0xA0) ? kCp1252High[b - 0x80] : static_cast<char16_t>(b);
    return table;
}
constexpr std::array<char16_t, 256> kCp1252ToUnicode = MakeCp1252ToUnicode();

// Byte for characters below U+0100, or -1 when the code page has none.
constexpr std::array<std::int16_t, 256> MakeLowToCp1252()
{
    std::array<std::int16_t, 256> table{};
    // Starts as the Latin-1 identity, with 0x80 to 0x9F having no byte; then each kCp1252High
    // entry below U+0100 gets its byte back, so those characters still round-trip.
    for (int u = 0; u < 256; ++u)
        table[u] = (u >= 0x80 && u < 0xA0) ? std::int16_t(-1) : std::int16_t(u);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] < 0x100)
            table[kCp1252High[i]] = std::int16_t(0x80 + i);
    return table;
}
constexpr std::array<std::int16_t, 256> kLowToCp1252 = MakeLowToCp1252();

// Byte for characters from U+0100 on, or -1 when the code page has none.
inline int WideToCp1252(char16_t u)
{
    // The inverse of the kCp1252High entries from U+0100 on, 27 cases; any other character,
    // surrogate halves included, has no byte.
    switch (u) {
    case 0x20AC: return 0x80;
    case 0x201A: return 0x82;
    case 0x0192: return 0x83;
    case 0x201E: return 0x84;
    case 0x2026: return 0x85;
    case 0x2020: return 0x86;
    case 0x2021: return 0x87;
    case 0x02C6: return 0x88;
    case 0x2030: return 0x89;
    case 0x0160: return 0x8A;
    case 0x2039: return 0x8B;
    case 0x0152: return 0x8C;
    case 0x017D: return 0x8E;
    case 0x2018: return 0x91;
    case 0x2019: return 0x92;
    case 0x201C: return 0x93;
    case 0x201D: return 0x94;
    case 0x2022: return 0x95;
    case 0x2013: return 0x96;
    case 0x2014: return 0x97;
    case 0x02DC: return 0x98;
    case 0x2122: return 0x99;
    case 0x0161: return 0x9A;
    case 0x203A: return 0x9B;
    case 0x0153: return 0x9C;
    case 0x017E: return 0x9E;
    case 0x0178: return 0x9F;
    default: return -1;
    }
}

// UTF-8 form of each Windows-1252 byte (one to three bytes).
struct Utf8Unit {
    std::uint8_t length;
    std::uint8_t bytes[3];
};

// Each entry is the UTF-8 encoding of the byte's character; three bytes always suffice because
// every character in kCp1252ToUnicode is below U+10000.
constexpr std::array<Utf8Unit, 256> MakeCp1252ToUtf8()
{
    std::array<Utf8Unit, 256> table{};
    for (int b = 0; b < 256; ++b) {
        const unsigned u = kCp1252ToUnicode[b];
        Utf8Unit unit{};
        if (u < 0x80) {
            unit.length = 1;
            unit.bytes[0] = std::uint8_t(u);
        } else if (u < 0x800) {
            unit.length = 2;
            // For U+00E9: 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9.
            unit.bytes[0] = std::uint8_t(0xC0 | (u >> 6));
            unit.bytes[1] = std::uint8_t(0x80 | (u & 0x3F));
        } else {
            unit.length = 3;
            unit.bytes[0] = std::uint8_t(0xE0 | (u >> 12));
            unit.bytes[1] = std::uint8_t(0x80 | ((u >> 6) & 0x3F));
            unit.bytes[2] = std::uint8_t(0x80 | (u & 0x3F));
        }
        table[b] = unit;
    }
    return table;
}
constexpr std::array<Utf8Unit, 256> kCp1252ToUtf8 = MakeCp1252ToUtf8();

// ---------------------------------------------------------------------------
// UTF-8 detection

// Index of the first byte at or after `from` that is not ASCII, or n.
qsizetype SkipAscii(const unsigned char* p, qsizetype from, qsizetype n)
{
    qsizetype i = from;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    // Eight bytes at a time: a word with any byte's top bit set hits kHighBits; memcpy reads the
    // word without needing alignment.
    while (i + 8 <= n) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & kHighBits)
            break;
        i += 8;
    }
    // Finishes the tail, and also finds the exact byte inside the word that stopped the fast loop.
    while (i < n && p[i] < 0x80)
        ++i;
    return i;
}

// Strict UTF-8 check (no overlong forms, no surrogates, nothing above U+10FFFF)
// of p[from..n), where p[from] is known not to be ASCII.
bool IsValidUtf8From(const unsigned char* p, qsizetype from, qsizetype n)
{
    qsizetype i = from;
    while (i < n) {
        const unsigned c = p[i];
        if (c < 0x80) {
            // ASCII runs after the first non-ASCII byte are skipped in bulk as well.
            i = SkipAscii(p, i, n);
            continue;
        }
        // Bytes 0x80 to 0xBF here are stray continuation bytes, and 0xC0 and 0xC1 could only start
        // overlong two-byte forms.
        if (c < 0xC2)
            return false;
        if (c < 0xE0) {
            if (i + 1 >= n || (p[i + 1] & 0xC0) != 0x80)
                return false;
            i += 2;
            continue;
        }
        if (c < 0xF0) {
            if (i + 2 >= n)
                return false;
            // After 0xE0 the second byte must be at least 0xA0 (anything lower is overlong); after
            // 0xED it must be at most 0x9F (anything higher encodes a surrogate).
            const unsigned lo = c == 0xE0 ? 0xA0 : 0x80;
            const unsigned hi = c == 0xED ? 0x9F : 0xBF;
            if (p[i + 1] < lo || p[i + 1] > hi || (p[i + 2] & 0xC0) != 0x80)
                return false;
            i += 3;
            continue;
        }
        if (c < 0xF5) {
            if (i + 3 >= n)
                return false;
            // After 0xF0 the second byte must be at least 0x90 (anything lower is overlong); after
            // 0xF4 at most 0x8F, which caps the value at U+10FFFF. Lead bytes from 0xF5 on fall
            // through to the final false.
            const unsigned lo = c == 0xF0 ? 0x90 : 0x80;
            const unsigned hi = c == 0xF4 ? 0x8F : 0xBF;
            if (p[i + 1] < lo || p[i + 1] > hi || (p[i + 2] & 0xC0) != 0x80 || (p[i + 3] & 0xC0) != 0x80)
                return false;
            i += 4;
            continue;
        }
        return false;
    }
    return true;
}

enum class ByteText { Ascii, Utf8, Cp1252 };

// Which reading the text decoder applies to a byte sequence. Valid UTF-8 with
// at least one non-ASCII byte necessarily holds a multi-byte sequence.
ByteText ClassifyBytes(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    // Pure ASCII reads the same under every coding and gets its own case; otherwise one strict
    // check from the first high byte chooses between UTF-8 and Windows-1252.
    const qsizetype first = SkipAscii(p, 0, n);
    if (first == n)
        return ByteText::Ascii;
    return IsValidUtf8From(p, first, n) ? ByteText::Utf8 : ByteText::Cp1252;
}

QString Utf8ToString(const QByteArray& bytes)
{
    // QString::fromUtf8 drops a leading byte order mark; keep it so that a text
    // starting with U+FEFF comes back unchanged.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// ---------------------------------------------------------------------------
// Scrambled base64

constexpr std::array<std::int8_t, 256> MakeDigitTable()
{
    std::array<std::int8_t, 256> table{};
    // Every byte outside the alphabet decodes as -1, and each alphabet character decodes to its
    // position.
    for (int b = 0; b < 256; ++b)
        table[b] = -1;
    for (int v = 0; v < 64; ++v)
        table[static_cast<unsigned char>(kDocumentAlphabet[v])] = std::int8_t(v);
    return table;
}
constexpr std::array<std::int8_t, 256> kDigitOf = MakeDigitTable();

constexpr qsizetype EncodedLength(qsizetype n)
{
    // Each whole group of three bytes gives four characters, and a tail of one or two bytes gives
    // two or three, with no padding: 5 bytes give 4 + 3 = 7 characters, 4 bytes give 4 + 2 = 6.
    return n / 3 * 4 + (n % 3 != 0 ? n % 3 + 1 : 0);
}

// Into ASCII bytes or straight into UTF-16 characters.
template <class Char>
void EncodeBase64Into(const unsigned char* src, qsizetype n, Char* dst)
{
    const char* a = kDocumentAlphabet;
    const qsizetype full = n / 3 * 3;
    qsizetype i = 0;
    // Each three bytes split into four six-bit values, high bits first, as in standard base64 but
    // with this alphabet.
    for (; i < full; i += 3) {
        const unsigned c1 = src[i], c2 = src[i + 1], c3 = src[i + 2];
        dst[0] = a[c1 >> 2];
        dst[1] = a[((c1 & 3) << 4) | (c2 >> 4)];
        dst[2] = a[((c2 & 15) << 2) | (c3 >> 6)];
        dst[3] = a[c3 & 63];
        dst += 4;
    }
    const qsizetype rest = n - full;
    // A single trailing byte gives two characters, its low two bits moved into the top of the
    // second value; two trailing bytes give three characters.
    if (rest == 1) {
        const unsigned c1 = src[i];
        dst[0] = a[c1 >> 2];
        dst[1] = a[(c1 & 3) << 4];
    } else if (rest == 2) {
        const unsigned c1 = src[i], c2 = src[i + 1];
        dst[0] = a[c1 >> 2];
        dst[1] = a[((c1 & 3) << 4) | (c2 >> 4)];
        dst[2] = a[(c2 & 15) << 2];
    }
}

// One group of four digit values, any of which may be -1. Each byte is written
// only when the digit it ends with is valid; a byte is the low eight bits of
// its value, even when the value was computed from a -1.
inline unsigned char* DecodeGroup(int a, int b, int c, int d, unsigned char* dst)
{
    // With only a and b valid, a * 4 + b / 16 is the only byte written, so a tail of two
    // characters yields one byte.
    if (b >= 0)
        *dst++ = static_cast<unsigned char>(a * 4 + b / 16);
    if (c >= 0)
        *dst++ = static_cast<unsigned char>(b * 16 + c / 4);
    if (d >= 0)
        *dst++ = static_cast<unsigned char>(c * 64 + d);
    return dst;
}

// The digit value of an alphabet character, -1 for any other.
inline int DigitOf(unsigned char c)
{
    return kDigitOf[c];
}

inline int DigitOf(char16_t c)
{
    // Characters from U+0100 on are never alphabet characters.
    return c < 256 ? kDigitOf[c] : -1;
}

template <class Char>
QByteArray DecodeBase64From(const Char* src, qsizetype length)
{
    // An upper bound of three bytes per four characters, rounded up; the array is truncated
    // afterwards to what was actually written.
    QByteArray out((length + 3) / 4 * 3, Qt::Uninitialized);
    auto* const begin = reinterpret_cast<unsigned char*>(out.data());
    unsigned char* dst = begin;

    const qsizetype full = length / 4 * 4;
    qsizetype p = 0;
    for (; p < full; p += 4) {
        const int a = DigitOf(src[p]);
        const int b = DigitOf(src[p + 1]);
        const int c = DigitOf(src[p + 2]);
        const int d = DigitOf(src[p + 3]);
        // A -1 sets the sign bit, so the OR of the four values is negative exactly when at least
        // one is invalid; groups with four valid values take this fast path.
        if ((a | b | c | d) >= 0) {
            dst[0] = static_cast<unsigned char>((a << 2) | (b >> 4));
            dst[1] = static_cast<unsigned char>(((b & 15) << 4) | (c >> 2));
            dst[2] = static_cast<unsigned char>(((c & 3) << 6) | d);
            dst += 3;
        } else {
            // Invalid characters drop only the bytes they end, so decoding continues instead of
            // failing.
            dst = DecodeGroup(a, b, c, d, dst);
        }
    }
    // A tail of one character yields no byte, of two one byte, of three two bytes, which matches
    // the unpadded tails that EncodeBase64Into writes.
    if (p < length) {
        const qsizetype rest = length - p;
        const int a = DigitOf(src[p]);
        const int b = rest > 1 ? DigitOf(src[p + 1]) : -1;
        const int c = rest > 2 ? DigitOf(src[p + 2]) : -1;
        dst = DecodeGroup(a, b, c, -1, dst);
    }
    out.truncate(dst - begin);
    return out;
}

// ---------------------------------------------------------------------------
// Plain text transforms

inline const char16_t* Utf16(const QString& text)
{
    return reinterpret_cast<const char16_t*>(text.constData());
}

inline char16_t* Utf16(QString& text)
{
    // data() detaches a shared string, so the caller can write into its own buffer.
    return reinterpret_cast<char16_t*>(text.data());
}

template <std::size_t N>
inline void PutAscii(char16_t*& dst, const char (&literal)[N])
{
    // N counts the literal's terminating null, which is not written.
    for (std::size_t k = 0; k + 1 < N; ++k)
        *dst++ = static_cast<char16_t>(literal[k]);
}

// True when s[0..avail) starts with the ASCII literal.
template <std::size_t N>
inline bool StartsWith(const char16_t* s, qsizetype avail, const char (&literal)[N])
{
    constexpr qsizetype len = qsizetype(N) - 1;
    // A text too short to hold the literal never matches, so s is never read past avail.
    if (avail < len)
        return false;
    for (qsizetype k = 0; k < len; ++k)
        if (s[k] != static_cast<char16_t>(literal[k]))
            return false;
    return true;
}

// Characters added by EscapeText for each ASCII character (a line feed right
// after a carriage return adds only 1: "zVxCRLF" is 7 characters for 2).
constexpr std::array<std::uint8_t, 128> MakeEscapeGrowth()
{
    std::array<std::uint8_t, 128> table{};
    table['&'] = 4;   // &amp;
    table['<'] = 3;   // &lt;
    table['>'] = 3;   // &gt;
    table['\''] = 5;  // &apos;
    table['"'] = 5;   // &quot;
    table['\r'] = 4;  // zVxCR
    table['\n'] = 4;  // zVxLF
    return table;
}
constexpr std::array<std::uint8_t, 128> kEscapeGrowth = MakeEscapeGrowth();

// So a scrambled text is its own EscapeText, and clipboard text need not be escaped.
constexpr bool EscapeTextKeepsTheAlphabet()
{
    // Every alphabet character must have a growth of 0, otherwise EscapeText would change
    // scrambled text.
    for (int i = 0; i < 64; ++i)
        if (kEscapeGrowth[static_cast<unsigned char>(kDocumentAlphabet[i])] != 0)
            return false;
    return true;
}
static_assert(EscapeTextKeepsTheAlphabet(), "EscapeText changes no alphabet character");

// The replacement UnescapeText makes at s[0] (s[0] is '&' or 'z'): returns the
// number of characters consumed, 0 when nothing is replaced there, and writes
// the one or two replacement characters.
//
// The replacements run one after the other over the whole text, but only the
// first can feed a later one: "&amp;" yields an "&" that a following "lt;",
// "gt;", "apos;" or "quot;" completes into an entity. Every other result is a
// single character that belongs to no token, and no two tokens can overlap, so
// one scan from the start gives the same text.
inline qsizetype MatchUnescape(const char16_t* s, qsizetype avail, char16_t*& dst)
{
    if (s[0] == u'&') {
        // j counts the characters consumed so far: 1 for the '&', or 5 after "&amp;".
        qsizetype j = 1;
        if (StartsWith(s + j, avail - j, "amp;"))
            j += 4;
        char16_t single = 0;
        qsizetype len = 0;
        if (StartsWith(s + j, avail - j, "lt;")) {
            single = u'<';
            len = 3;
        } else if (StartsWith(s + j, avail - j, "gt;")) {
            single = u'>';
            len = 3;
        } else if (StartsWith(s + j, avail - j, "apos;")) {
            single = u'\'';
            len = 5;
        } else if (StartsWith(s + j, avail - j, "quot;")) {
            single = u'"';
            len = 5;
        }
        if (len != 0) {
            *dst++ = single;
            return j + len;
        }
        // Only "&amp;" matched, which becomes '&' and consumes 5; a bare '&' that starts no token
        // consumes 0 and is copied as it is.
        if (j > 1) {
            *dst++ = u'&';
            return j;
        }
        return 0;
    }
    // s[0] == 'z'
    if (!StartsWith(s, avail, "zVx"))
        return 0;
    qsizetype len = 0;
    // The longer token is tried first, so "zVxCRLF" is not taken as "zVxCR" followed by "LF"; each
    // of the three tokens gives back a carriage return and line feed pair.
    if (StartsWith(s, avail, "zVxCRLF"))
        len = 7;
    else if (StartsWith(s, avail, "zVxCR") || StartsWith(s, avail, "zVxLF"))
        len = 5;
    else
        return 0;
    *dst++ = u'\r';
    *dst++ = u'\n';
    return len;
}

}  // namespace

// ---------------------------------------------------------------------------

QString EscapeText(const QString& text)
{
    const qsizetype n = text.size();
    const char16_t* src = Utf16(text);

    // The first pass sizes the output: "a&\r\n" grows by 4 + 4 + 1 = 9, from 4 characters to 13.
    qsizetype growth = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u < 128 && kEscapeGrowth[u] != 0)
            growth += (u == u'\n' && i > 0 && src[i - 1] == u'\r') ? 1 : kEscapeGrowth[u];
    }
    // With nothing to escape, the input is returned and keeps sharing its data.
    if (growth == 0)
        return text;

    QString out(n + growth, Qt::Uninitialized);
    char16_t* dst = Utf16(out);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u >= 128 || kEscapeGrowth[u] == 0) {
            *dst++ = u;
            continue;
        }
        switch (u) {
        case u'&': PutAscii(dst, "&amp;"); break;
        case u'<': PutAscii(dst, "&lt;"); break;
        case u'>': PutAscii(dst, "&gt;"); break;
        case u'\'': PutAscii(dst, "&apos;"); break;
        case u'"': PutAscii(dst, "&quot;"); break;
        case u'\r':
            // A CRLF pair becomes one seven-character token and the line feed is skipped, matching
            // the 1 counted for it in the first pass.
            if (i + 1 < n && src[i + 1] == u'\n') {
                PutAscii(dst, "zVxCRLF");
                ++i;
            } else {
                PutAscii(dst, "zVxCR");
            }
            break;
        default:  // u'\n'
            PutAscii(dst, "zVxLF");
            break;
        }
    }
    return out;
}

QString UnescapeText(const QString& text)
{
    const qsizetype n = text.size();
    const char16_t* src = Utf16(text);

    // Find the first replacement; most texts have none and are returned shared.
    char16_t pending[2];
    qsizetype first = 0;
    qsizetype consumed = 0;
    for (; first < n; ++first) {
        const char16_t u = src[first];
        if (u == u'&' || u == u'z') {
            // This scan only has to find the first replacement, so it writes into the throwaway
            // pending buffer; the match is repeated below once out exists.
            char16_t* p = pending;
            consumed = MatchUnescape(src + first, n - first, p);
            if (consumed != 0)
                break;
        }
    }
    if (first == n)
        return text;

    // Replacements never lengthen the text.
    QString out(n, Qt::Uninitialized);
    char16_t* const begin = Utf16(out);
    char16_t* dst = begin;
    // Characters before the first replacement are copied in one block.
    std::memcpy(dst, src, size_t(first) * sizeof(char16_t));
    dst += first;
    consumed = MatchUnescape(src + first, n - first, dst);
    for (qsizetype i = first + consumed; i < n;) {
        const char16_t u = src[i];
        if (u == u'&' || u == u'z') {
            const qsizetype used = MatchUnescape(src + i, n - i, dst);
            if (used != 0) {
                i += used;
                continue;
            }
        }
        *dst++ = u;
        ++i;
    }
    // Trimmed to the characters actually written.
    out.truncate(dst - begin);
    return out;
}

// Each '&', '=' or '%' becomes a six-character token, five characters longer than the original:
// "a=b" becomes "azVxEQUb".
QString CheckFlashText(const QString& text)
{
    const qsizetype n = text.size();
    const char16_t* src = Utf16(text);

    qsizetype count = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        count += (u == u'&' || u == u'=' || u == u'%');
    }
    // A text with none of the three characters is returned as it is, still shared.
    if (count == 0)
        return text;

    QString out(n + 5 * count, Qt::Uninitialized);
    char16_t* dst = Utf16(out);
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u == u'&')
            PutAscii(dst, "zVxAMP");
        else if (u == u'=')
            PutAscii(dst, "zVxEQU");
        else if (u == u'%')
            PutAscii(dst, "zVxPCT");
        else
            *dst++ = u;
    }
    return out;
}

// A CRLF pair becomes a single space and a lone CR or LF one space each, so the output is never
// longer than the input: "a\r\nb\nc" becomes "a b c".
QString RemoveLineBreaks(const QString& text)
{
    const qsizetype n = text.size();
    const char16_t* src = Utf16(text);

    qsizetype first = 0;
    while (first < n && src[first] != u'\r' && src[first] != u'\n')
        ++first;
    if (first == n)
        return text;

    QString out(n, Qt::Uninitialized);
    char16_t* const begin = Utf16(out);
    std::memcpy(begin, src, size_t(first) * sizeof(char16_t));
    char16_t* dst = begin + first;
    for (qsizetype i = first; i < n; ++i) {
        const char16_t u = src[i];
        if (u == u'\r') {
            if (i + 1 < n && src[i + 1] == u'\n')
                ++i;
            *dst++ = u' ';
        } else if (u == u'\n') {
            *dst++ = u' ';
        } else {
            *dst++ = u;
        }
    }
    out.truncate(dst - begin);
    return out;
}

// ---------------------------------------------------------------------------

QString EncodeBase64Digit(int value)
{
    // A value out of range gives an empty string instead of failing.
    if (value < 0 || value > 63)
        return QString();
    return QString(QLatin1Char(kDocumentAlphabet[value]));
}

int DecodeBase64Digit(const QString& ch)
{
    // Returns -1 for anything other than a single alphabet character.
    if (ch.size() != 1)
        return -1;
    const char16_t u = ch.at(0).unicode();
    return u < 256 ? kDigitOf[u] : -1;
}

QString encryptBase64(const QString& text)
{
    return PrefixedEncryptBase64(QStringView(), text);
}

QString PrefixedEncryptBase64(QStringView prefix, const QString& text)
{
    // The text goes through EncodeTextBytes first, so the digits encode Windows-1252 or UTF-8
    // bytes.
    const QByteArray bytes = EncodeTextBytes(text);
    // The prefix and the encoded bytes share one allocation, sized exactly from EncodedLength.
    QString out(prefix.size() + EncodedLength(bytes.size()), Qt::Uninitialized);
    char16_t* dst = Utf16(out);
    if (!prefix.isEmpty())
        std::memcpy(dst, prefix.utf16(), size_t(prefix.size()) * sizeof(char16_t));
    EncodeBase64Into(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), dst + prefix.size());
    return out;
}

QString DecryptBase64Text(QStringView body)
{
    if (body.isEmpty())
        return DecodeTextBytes(QByteArray());
    return DecodeTextBytes(DecodeBase64From(body.utf16(), body.size()));
}

QString decryptBase64(const QString& text, bool fileFlag)
{
    QStringView body(text);
    // In file form the eight characters at each end, the head and the tail, are dropped: a
    // 20-character text leaves a body of 4. Any text shorter than 16 characters fails.
    if (fileFlag) {
        if (text.size() < 16)
            Fail(ErrorNumber::BadValue, QStringLiteral("The document text is too short."));
        body = body.mid(8, text.size() - 16);
    }
    return DecryptBase64Text(body);
}

// ---------------------------------------------------------------------------

QByteArray EncodeTextBytes(const QString& text)
{
    const qsizetype n = text.size();
    if (n == 0)
        return QByteArray();
    const char16_t* src = Utf16(text);

    // One byte per UTF-16 unit is enough for Windows-1252; the buffer is dropped when UTF-8 is
    // chosen.
    QByteArray out(n, Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    qsizetype firstHigh = -1;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        if (u < 0x80) {
            dst[i] = static_cast<unsigned char>(u);
            continue;
        }
        const int b = u < 0x100 ? kLowToCp1252[u] : WideToCp1252(u);
        // A single character with no Windows-1252 byte, a surrogate half for example, sends the
        // whole text as UTF-8.
        if (b < 0)
            return text.toUtf8();
        dst[i] = static_cast<unsigned char>(b);
        // firstHigh lets the UTF-8 check start at the first non-ASCII byte.
        if (firstHigh < 0)
            firstHigh = i;
    }
    // Bytes that would read back as UTF-8 are written as UTF-8 instead.
    if (firstHigh >= 0 && IsValidUtf8From(dst, firstHigh, n))
        return text.toUtf8();
    // Either all ASCII, or Windows-1252 bytes that ClassifyBytes will not take for UTF-8.
    return out;
}

QString DecodeTextBytes(const QByteArray& bytes)
{
    // ASCII read through Latin-1 maps each byte to the same character; only the Windows-1252 case
    // needs the table.
    switch (ClassifyBytes(bytes)) {
    case ByteText::Ascii:
        return QString::fromLatin1(bytes);
    case ByteText::Utf8:
        return Utf8ToString(bytes);
    case ByteText::Cp1252:
        break;
    }
    const qsizetype n = bytes.size();
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData());
    QString out(n, Qt::Uninitialized);
    char16_t* dst = Utf16(out);
    for (qsizetype i = 0; i < n; ++i)
        dst[i] = kCp1252ToUnicode[src[i]];
    return out;
}

void Utf8Detector::Feed(const QByteArray& piece)
{
    // Feeds the pieces in order and tracks whether their joined bytes are valid UTF-8 (m_valid)
    // and whether any non-ASCII byte was seen (m_multiByte); once the bytes are invalid, later
    // pieces are ignored.
    if (!m_valid)
        return;
    const QByteArray bytes = m_carry.isEmpty() ? piece : m_carry + piece;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype n = bytes.size();
    // Hold back a sequence that the next piece completes.
    m_carry.clear();
    // Looks back at most three bytes for the last lead byte; when its sequence needs more bytes
    // than are present, those bytes wait in m_carry and are checked with the next piece. A piece
    // that ends in 0xE2 0x82 has back 2, which is less than length 3, so both bytes wait.
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const unsigned char b = p[n - back];
        if ((b & 0xC0) == 0x80)
            continue;
        if (b >= 0xC0) {
            const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (back < length) {
                m_carry = bytes.right(back);
                n -= back;
            }
        }
        // The first byte from the end that is not a continuation byte settles the matter, whether
        // it is held back or not.
        break;
    }
    const qsizetype first = SkipAscii(p, 0, n);
    if (first == n)
        return;
    m_multiByte = true;
    if (!IsValidUtf8From(p, first, n))
        m_valid = false;
}

void TextCodingChooser::Add(const QString& text)
{
    // Once one text needs UTF-8, no later text changes the outcome.
    if (m_needsUtf8)
        return;
    const char16_t* src = Utf16(text);
    const qsizetype n = text.size();
    qsizetype first = 0;
    while (first < n && src[first] < 0x80)
        ++first;
    if (first == n)
        return;
    m_nonAscii = true;
    // The bytes are built the way EncodeTextBytes builds them, so that they can be tested the same
    // way.
    QByteArray bytes(n, Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = src[i];
        const int b = u < 0x80 ? u : (u < 0x100 ? kLowToCp1252[u] : WideToCp1252(u));
        if (b < 0) {
            m_needsUtf8 = true;
            return;
        }
        dst[i] = static_cast<unsigned char>(b);
    }
    // Each text is checked on its own: a single text whose Windows-1252 bytes are not valid UTF-8
    // clears m_allReadAsUtf8.
    if (m_allReadAsUtf8 && !IsValidUtf8From(dst, first, n))
        m_allReadAsUtf8 = false;
}

ScrambledDocumentWriter::ScrambledDocumentWriter(QIODevice& out, bool utf8) : m_out(out), m_utf8(utf8)
{
    // 256 KiB of room, the amount at which PutBytes flushes; the buffer opens with the head.
    m_buffer.reserve(1 << 18);
    m_buffer.append("xmlText=", 8);
}

void ScrambledDocumentWriter::Flush()
{
    if (m_buffer.isEmpty())
        return;
    // A short write fails with the device's error text, and the buffer is not cleared.
    if (m_out.write(m_buffer) != m_buffer.size())
        Fail(ErrorNumber::BadValue, QStringLiteral("The document could not be written: ") + m_out.errorString());
    m_buffer.clear();
}

void ScrambledDocumentWriter::PutBytes(const unsigned char* bytes, qsizetype length)
{
    // At most two bytes wait in m_group between calls, so the output is the same as encoding all
    // the bytes at once. With calls of 4 and then 2 bytes, the first encodes 3 bytes and holds 1,
    // and the second completes a group with its 2.
    qsizetype i = 0;
    // Complete a group left over from the last call.
    while (m_grouped > 0 && m_grouped < 3 && i < length)
        m_group[m_grouped++] = bytes[i++];
    if (m_grouped == 3) {
        char out[4];
        EncodeBase64Into(m_group, 3, out);
        m_buffer.append(out, 4);
        m_grouped = 0;
    }
    const qsizetype whole = (length - i) / 3 * 3;
    if (whole > 0) {
        const qsizetype at = m_buffer.size();
        // Whole groups are encoded straight onto the end of the buffer.
        m_buffer.resize(at + whole / 3 * 4);
        EncodeBase64Into(bytes + i, whole, m_buffer.data() + at);
        i += whole;
    }
    while (i < length)
        m_group[m_grouped++] = bytes[i++];
    if (m_buffer.size() >= (1 << 18))
        Flush();
}

void ScrambledDocumentWriter::WriteUtf8(const char* data, qsizetype length)
{
    // In UTF-8 mode the bytes pass through unchanged.
    if (m_utf8) {
        PutBytes(reinterpret_cast<const unsigned char*>(data), length);
        return;
    }
    // Windows-1252: decode the UTF-8 (a sequence may be split between calls).
    QByteArray joined;
    // A sequence that the previous call left incomplete is joined to this data first.
    if (!m_utf8Carry.isEmpty()) {
        joined = m_utf8Carry + QByteArray::fromRawData(data, length);
        m_utf8Carry.clear();
        data = joined.constData();
        length = joined.size();
    }
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    QByteArray bytes(length, Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(bytes.data());
    qsizetype out = 0, i = 0;
    while (i < length) {
        const unsigned c = p[i];
        if (c < 0x80) {
            dst[out++] = static_cast<unsigned char>(c);
            ++i;
            continue;
        }
        const qsizetype need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        // A sequence cut off by the end of this data waits in m_utf8Carry for the next call.
        if (i + need > length) {
            m_utf8Carry = QByteArray(data + i, length - i);
            break;
        }
        char32_t u = need == 2 ? (c & 0x1F) : need == 3 ? (c & 0x0F) : (c & 0x07);
        for (qsizetype k = 1; k < need; ++k)
            u = (u << 6) | (p[i + k] & 0x3F);
        // Characters from U+10000 on, and any other character without a Windows-1252 byte, make
        // the write fail.
        const int b = u < 0x100 ? kLowToCp1252[u] : (u < 0x10000 ? WideToCp1252(char16_t(u)) : -1);
        if (b < 0)
            Fail(ErrorNumber::BadValue, QStringLiteral("A character has no Windows-1252 byte."));
        dst[out++] = static_cast<unsigned char>(b);
        i += need;
    }
    PutBytes(dst, out);
}

void ScrambledDocumentWriter::Finish()
{
    // Data that ends inside a sequence fails; otherwise the one or two leftover bytes give two or
    // three characters, then the tail is appended and everything is flushed. Any write after this
    // would land after the tail.
    if (!m_utf8Carry.isEmpty())
        Fail(ErrorNumber::BadValue, QStringLiteral("The document ends inside a character."));
    if (m_grouped > 0) {
        // The last group of one or two bytes, without filler.
        char out[4];
        EncodeBase64Into(m_group, m_grouped, out);
        m_buffer.append(out, m_grouped + 1);
        m_grouped = 0;
    }
    m_buffer.append("eof=true", 8);
    Flush();
}

QByteArray Windows1252ToUtf8(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    const auto* src = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype length = 0;
    // The UTF-8 length is measured first; it equals the input length only when every byte is
    // ASCII, and then the input is returned as it is.
    for (qsizetype i = 0; i < n; ++i)
        length += kCp1252ToUtf8[src[i]].length;
    if (length == n)
        return bytes;
    QByteArray out(length, Qt::Uninitialized);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const Utf8Unit& unit = kCp1252ToUtf8[src[i]];
        dst[0] = unit.bytes[0];
        if (unit.length > 1) {
            dst[1] = unit.bytes[1];
            if (unit.length > 2)
                dst[2] = unit.bytes[2];
        }
        dst += unit.length;
    }
    return out;
}

QByteArray DecodeTextBytesToUtf8(const QByteArray& bytes)
{
    // ASCII and valid UTF-8 are already UTF-8 and are returned unchanged.
    if (ClassifyBytes(bytes) != ByteText::Cp1252)
        return bytes;
    return Windows1252ToUtf8(bytes);
}

QByteArray EncodeBase64Bytes(const QByteArray& bytes)
{
    const qsizetype n = bytes.size();
    if (n == 0)
        return QByteArray();
    QByteArray out(EncodedLength(n), Qt::Uninitialized);
    EncodeBase64Into(reinterpret_cast<const unsigned char*>(bytes.constData()), n, out.data());
    return out;
}

QByteArray DecodeBase64Bytes(const char* data, qsizetype length)
{
    // A null pointer or a length that is not positive gives an empty array.
    if (data == nullptr || length <= 0)
        return QByteArray();
    return DecodeBase64From(reinterpret_cast<const unsigned char*>(data), length);
}

QByteArray WrapDocumentBody(const QString& xmlText)
{
    // The body is alphabet text only, which the web-form protection leaves as it is.
    static constexpr char kHead[] = "xmlText=";
    static constexpr char kTail[] = "eof=true";
    const QByteArray bytes = EncodeTextBytes(xmlText);
    const qsizetype bodyLength = EncodedLength(bytes.size());

    // One allocation holds the 8 head characters, the body and the 8 tail characters: 5 text bytes
    // give 8 + 7 + 8 = 23.
    QByteArray out(8 + bodyLength + 8, Qt::Uninitialized);
    char* dst = out.data();
    std::memcpy(dst, kHead, 8);
    EncodeBase64Into(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), dst + 8);
    std::memcpy(dst + 8 + bodyLength, kTail, 8);
    return out;
}

QByteArray UnwrapDocumentToUtf8(const QByteArray& fileContent)
{
    if (fileContent.size() < 16)
        Fail(ErrorNumber::BadValue, QStringLiteral("The document file is too short."));
    // Skips the 8-byte head and drops the 8-byte tail, then returns the text as UTF-8, whichever
    // coding it was written in.
    return DecodeTextBytesToUtf8(DecodeBase64Bytes(fileContent.constData() + 8, fileContent.size() - 16));
}

}  // namespace talvero
