/*
 * Exercises the text encoding layer: escaping that turns line breaks into zVx tokens, the
 * CheckFlashText form transform, a base64 variant over a 64-character document alphabet, the
 * choice between Windows-1252 and UTF-8 byte forms, and a document body wrapped between an
 * eight-byte head and tail. Text becomes bytes through EncodeTextBytes and bytes become alphabet
 * characters through EncodeBase64Bytes, and encryptBase64 is checked to equal that composition.
 * decryptBase64, DecodeTextBytes and UnwrapDocumentToUtf8 run the path back. Reference helpers
 * apply the escaping rules by chained replace, so a seeded random test can compare the production
 * functions against them.
 */
#include "core/model/TextEncoding.h"

#include "core/diag/TalveroError.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <cstring>
#include <functional>
#include <random>
#include <set>
#include <vector>

namespace talvero {
namespace {

// Note: QString::fromUtf8 drops a leading byte order mark.
QString U(const char* utf8)
{
    // Texts that need a byte order mark build it with QChar(0xFEFF) instead, because of the drop
    // noted above.
    return QString::fromUtf8(utf8);
}

// Expected byte strings are written as hex so that each code page byte is visible.
QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Scrambled base64 of raw bytes, as text.
QString Enc(const QByteArray& bytes)
{
    // Comparing encryptBase64(text) with Enc(EncodeTextBytes(text)) ties the text path to the raw
    // byte path. Latin-1 is enough here because every alphabet character is ASCII.
    return QString::fromLatin1(EncodeBase64Bytes(bytes));
}

// Takes the text by value so the caller's copy stays intact. The index must lie within the text.
QString WithCharAt(QString text, qsizetype index, QChar ch)
{
    text[index] = ch;
    return text;
}

// The escaping rules applied literally, one replacement after the other.
QString ReferenceEscape(QString t)
{
    // Order matters: '&' is replaced first so the '&' of entities added later is not escaped
    // again, and "\r\n" comes before the lone breaks so that a pair yields one zVxCRLF rather than
    // zVxCR followed by zVxLF. For example, "a\r\n<" gives "azVxCRLF&lt;".
    return t.replace("&", "&amp;")
        .replace("<", "&lt;")
        .replace(">", "&gt;")
        .replace("'", "&apos;")
        .replace("\"", "&quot;")
        .replace("\r\n", "zVxCRLF")
        .replace("\r", "zVxCR")
        .replace("\n", "zVxLF");
}

QString ReferenceUnescape(QString t)
{
    // Each replacement feeds the next, so "&amp;lt;" becomes "&lt;" and then "<", which is the
    // double decoding the table expects. zVxCRLF is replaced before zVxCR so that no stray "LF" is
    // left behind, and every line-break token comes back as CR LF.
    return t.replace("&amp;", "&")
        .replace("&lt;", "<")
        .replace("&gt;", ">")
        .replace("&apos;", "'")
        .replace("&quot;", "\"")
        .replace("zVxCRLF", "\r\n")
        .replace("zVxCR", "\r\n")
        .replace("zVxLF", "\r\n");
}

// One row of the table test: label names the row in failure output, transform is any text-to-text
// function, and its result must equal expected exactly.
struct TransformCase {
    const char* label;
    std::function<QString(const QString&)> transform;
    QString input;
    QString expected;
};

TEST(TextEncodingTest, TextTransformsProduceExpectedText)
{
    // true selects the file form, which drops eight characters at each end before decoding; false
    // decodes the whole text.
    const auto decryptFile = [](const QString& t) { return decryptBase64(t, true); };
    const auto decryptText = [](const QString& t) { return decryptBase64(t, false); };
    // Escaping followed by unescaping is not an identity: a lone CR or LF comes back as CR LF, and
    // token words already present in the text are decoded.
    const auto escapeRoundTrip = [](const QString& t) { return UnescapeText(EscapeText(t)); };

    // Notable rows: "\n\r" is LF then CR, so it escapes as two tokens. In "&&amp;quot;" the &amp;
    // turns into an '&' that joins "quot;", giving '&' and a quote. "&lt" without ';' and partial
    // tokens stay as they are. "xmlText=eof=true" is only a head and a tail, so it decodes to
    // empty.
    const std::vector<TransformCase> cases = {
        {"escape empty", EscapeText, "", ""},
        {"escape less-than", EscapeText, "a<b", "a&lt;b"},
        {"escape every markup character", EscapeText, "&<>'\"", "&amp;&lt;&gt;&apos;&quot;"},
        {"escape CR LF", EscapeText, "\r\n", "zVxCRLF"},
        {"escape lone CR and LF", EscapeText, "a\rb\nc\n\r", "azVxCRbzVxLFczVxLFzVxCR"},
        {"escape leaves token letters alone", EscapeText, "zVxCRLF", "zVxCRLF"},
        {"escape leaves other text alone", EscapeText, U("Grüße 😀"), U("Grüße 😀")},
        {"unescape empty", UnescapeText, "", ""},
        {"unescape LF token", UnescapeText, "zVxLF", "\r\n"},
        {"unescape CR token", UnescapeText, "azVxCRb", "a\r\nb"},
        {"unescape CR LF token", UnescapeText, "zVxCRLF", "\r\n"},
        {"unescape adjacent tokens", UnescapeText, "zVxCRzVxLFzVxCRLF", "\r\n\r\n\r\n"},
        {"unescape entities", UnescapeText, "&lt;&gt;&apos;&quot;&amp;", "<>'\"&"},
        {"unescape escaped entity decodes twice", UnescapeText, "&amp;lt;", "<"},
        {"unescape escaped ampersand once", UnescapeText, "&amp;amp;", "&amp;"},
        {"unescape bare ampersand before entity", UnescapeText, "&&amp;quot;", "&\""},
        {"unescape incomplete tokens", UnescapeText, "zVx & &lt zVxC", "zVx & &lt zVxC"},
        {"escape round trip keeps CR LF", escapeRoundTrip, "a\r\nb<c>", "a\r\nb<c>"},
        {"escape round trip turns lone breaks into CR LF", escapeRoundTrip, "a\rb\nc", "a\r\nb\r\nc"},
        {"escape round trip decodes token words", escapeRoundTrip, "x zVxCRLF y", "x \r\n y"},
        {"flash text", CheckFlashText, "a=b&c%d", "azVxEQUbzVxAMPczVxPCTd"},
        {"flash text empty", CheckFlashText, "", ""},
        {"flash text without separators", CheckFlashText, "plain", "plain"},
        {"line breaks", RemoveLineBreaks, "a\r\nb\rc\nd", "a b c d"},
        {"line breaks LF before CR", RemoveLineBreaks, "\n\r", "  "},
        {"line breaks empty", RemoveLineBreaks, "", ""},
        {"encrypt empty", encryptBase64, "", ""},
        {"decrypt empty", decryptText, "", ""},
        {"decrypt file of exactly 16 characters", decryptFile, "xmlText=eof=true", ""},
        {"decrypt file ignores head and tail", decryptFile, "!!!!!!!!" + encryptBase64("abc") + "????????",
         "abc"},
    };

    // SCOPED_TRACE reports a failing row by its label, and EXPECT_EQ lets the remaining rows still
    // run.
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.transform(c.input), c.expected);
    }
}

TEST(TextEncodingTest, SingleScanTransformsMatchSequentialReplacement)
{
    // Fragments include entity pieces, token pieces and the single letters of zVx, so
    // concatenation builds tokens and entities that straddle fragment boundaries, such as "zVx" +
    // "CR" + "LF".
    const std::vector<QString> fragments = {
        "&",  "amp;", "lt;", "gt;",   "apos;", "quot;", "&amp;", "&lt;", "zVx", "CR", "LF", "zVxCR",
        "\r", "\n",   "a",   "z",     "V",     "x",     "<",     "\"",   "'",   ";",  "zVxLF", "é"};
    // The fixed seed makes the 3000 generated texts the same on every run, so a failure
    // reproduces.
    std::mt19937 random(20240611u);
    std::uniform_int_distribution<std::size_t> pick(0, fragments.size() - 1);
    // Each text has up to twelve fragments; a count of zero gives the empty text.
    std::uniform_int_distribution<int> count(0, 12);

    for (int round = 0; round < 3000; ++round) {
        QString text;
        for (int k = count(random); k > 0; --k)
            text += fragments[pick(random)];
        SCOPED_TRACE(text.toStdString());
        // ASSERT stops at the first mismatch, and SCOPED_TRACE has already printed its text.
        ASSERT_EQ(UnescapeText(text), ReferenceUnescape(text));
        ASSERT_EQ(EscapeText(text), ReferenceEscape(text));
    }
}

TEST(TextEncodingTest, EncryptedLengthAndCharacters)
{
    // There is no padding: each three bytes give four characters, and leftover bytes give one more
    // character than their count. So 4 bytes give 4 + 2 = 6 characters and 7 bytes give 8 + 2 =
    // 10. Every input character is in Windows-1252, so the byte count equals the character count.
    const struct {
        int inputLength;
        int outputLength;
    } cases[] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}, {4, 6}, {5, 7}, {6, 8}, {7, 10}};

    for (const auto& c : cases) {
        SCOPED_TRACE(c.inputLength);
        // Prefixes of one text that mixes a code page letter, markup, a control character and the
        // euro sign, which Windows-1252 holds as a single byte.
        const QString input = U("é~<a\001€z").left(c.inputLength);
        const QString output = encryptBase64(input);
        EXPECT_EQ(output.size(), c.outputLength);
        for (QChar ch : output)
            EXPECT_NE(std::strchr(kDocumentAlphabet, ch.toLatin1()), nullptr) << "character " << ch.unicode();
        EXPECT_EQ(decryptBase64(output, false), input);
        // The prefixed form is expected to be the prefix followed by the same scrambled text.
        EXPECT_EQ(PrefixedEncryptBase64(u"CVD2", input), "CVD2" + output);
    }
}

TEST(TextEncodingTest, DecoderIsLenientGroupByGroup)
{
    // Digits of "abc": 24, 22, 9, 35.
    const QString abc = Enc("abc");
    // The expected bytes trace one rule: a byte whose low bits come from a digit outside the
    // alphabet is dropped, and a byte whose high bits come from such a digit is built from -1.
    // With the first digit gone, byte one is (-1 << 2) | (22 >> 4) = 0xFD, and 'b' and 'c' follow
    // unchanged. A lone trailing character yields no byte.
    const struct {
        const char* label;
        QString input;
        QByteArray expected;
    } cases[] = {
        {"full group", abc, "abc"},
        // The first byte needs the second digit; the second byte is built from -1.
        {"second character outside the alphabet", WithCharAt(abc, 1, '!'), Hex("f263")},
        {"first character outside the alphabet", WithCharAt(abc, 0, '!'), Hex("fd6263")},
        {"third character outside the alphabet", WithCharAt(abc, 2, '!'), Hex("61e3")},
        {"fourth character outside the alphabet", WithCharAt(abc, 3, '!'), "ab"},
        {"character beyond Latin-1 counts as outside", WithCharAt(abc, 1, QChar(0x03A9)), Hex("f263")},
        {"whole group outside the alphabet", "!!!!", ""},
        {"partial group of one character", abc + "F", "abc"},
        {"partial group of two characters", Enc("abcd"), "abcd"},
        {"partial group of three characters", Enc("abcde"), "abcde"},
        {"partial group cut short", Enc("abcde").left(6), "abcd"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray latin = c.input.toLatin1();
        // DecodeBase64Bytes takes a pointer and a length, so the input goes through Latin-1 first.
        // Ω has no Latin-1 form and becomes '?', which is also outside the alphabet.
        EXPECT_EQ(DecodeBase64Bytes(latin.constData(), latin.size()), c.expected);
        // The text decoder must agree with the byte decoder followed by DecodeTextBytes on every
        // row, damaged rows included.
        EXPECT_EQ(decryptBase64(c.input, false), DecodeTextBytes(c.expected));
    }
}

TEST(TextEncodingTest, ShortDocumentContentFails)
{
    // Both inputs are shorter than the 16 characters of head plus tail. The file form and
    // UnwrapDocumentToUtf8 must throw TalveroError with BadValue instead of returning a result.
    for (const QString& text : {QString(), QString("xmlText=eof=tru")}) {
        SCOPED_TRACE(text.toStdString());
        try {
            decryptBase64(text, true);
            ADD_FAILURE() << "decryptBase64 accepted a short file text";
        } catch (const TalveroError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::BadValue);
        }
        try {
            UnwrapDocumentToUtf8(text.toLatin1());
            ADD_FAILURE() << "UnwrapDocumentToUtf8 accepted short content";
        } catch (const TalveroError& error) {
            EXPECT_EQ(error.number(), ErrorNumber::BadValue);
        }
    }
    // The non-file form has no minimum length: empty input decodes to empty without throwing.
    EXPECT_EQ(decryptBase64("", false), "");
}

TEST(TextEncodingTest, EveryWindows1252ByteRoundTrips)
{
    // Each byte value appears once and in order, so index b of the decoded text belongs to byte b.
    QByteArray allBytes(256, '\0');
    for (int b = 0; b < 256; ++b)
        allBytes[b] = char(b);

    // These bytes are not valid UTF-8, so every byte is decoded through Windows-1252 and the text
    // has exactly 256 characters.
    const QString text = DecodeTextBytes(allBytes);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0x41).unicode(), 0x41);
    EXPECT_EQ(text.at(0x80).unicode(), 0x20AC);
    // 0x81, 0x8D and 0x9D are unassigned in Windows-1252 and map to the same code point, so they
    // still round-trip.
    EXPECT_EQ(text.at(0x81).unicode(), 0x81);
    EXPECT_EQ(text.at(0x8D).unicode(), 0x8D);
    EXPECT_EQ(text.at(0x92).unicode(), 0x2019);
    EXPECT_EQ(text.at(0x9D).unicode(), 0x9D);
    EXPECT_EQ(text.at(0x9F).unicode(), 0x178);
    EXPECT_EQ(text.at(0xE9).unicode(), 0xE9);
    EXPECT_EQ(EncodeTextBytes(text), allBytes);
    EXPECT_EQ(decryptBase64(encryptBase64(text), false), text);
    // The full text must scramble exactly like the raw 256 bytes, which shows that no UTF-8 step
    // was taken.
    EXPECT_EQ(encryptBase64(text), Enc(allBytes));

    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // A character on its own must also map back to its own byte, without context from its
        // neighbours.
        const QString single(text.at(b));
        EXPECT_EQ(EncodeTextBytes(single), QByteArray(1, char(b)));
        EXPECT_EQ(decryptBase64(encryptBase64(single), false), single);
    }
}

TEST(TextEncodingTest, TextsRoundTripThroughTheirByteForm)
{
    // Rows with explicit bytes are Windows-1252 texts with one byte per character. Rows left empty
    // must go out as UTF-8, either because a character is missing from the code page or because
    // the code page bytes would be read back as UTF-8, as with "Ã©".
    const struct {
        const char* label;
        QString text;
        QByteArray bytes;  // empty: the text's UTF-8 form
    } cases[] = {
        {"ASCII", "Hello, world", "Hello, world"},
        {"Windows-1252 letters", U("café €‘…’"), Hex("636166e920809185" "92")},
        {"Windows-1252 ligatures", U("Œuvre ŸŽ"), Hex("8c75767265209f8e")},
        {"NUL character", QString(QChar(0)) + "x", Hex("0078")},
        {"Greek", U("Καλημέρα"), {}},
        {"CJK", U("会話の分岐"), {}},
        {"emoji", U("hi 😀"), {}},
        {"one character outside the code page turns the whole text to UTF-8", U("café 😀"), {}},
        {"C1 control outside the code page", QString(QChar(0x80)), {}},
        {"code page bytes that read as UTF-8", U("Ã©"), {}},
        {"code page bytes that read as a UTF-8 quote", U("â€™"), {}},
        {"leading byte order mark", QChar(0xFEFF) + QString("abc"), {}},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QByteArray expectedBytes = c.bytes.isEmpty() ? c.text.toUtf8() : c.bytes;
        const QByteArray bytes = EncodeTextBytes(c.text);
        EXPECT_EQ(bytes, expectedBytes);
        if (!c.bytes.isEmpty()) {
            EXPECT_EQ(bytes.size(), c.text.size()) << "one byte per character";
        }
        EXPECT_EQ(DecodeTextBytes(bytes), c.text);
        // Both decoders must agree with the original text on every row, one as QString and one as
        // UTF-8.
        EXPECT_EQ(DecodeTextBytesToUtf8(bytes), c.text.toUtf8());
        EXPECT_EQ(encryptBase64(c.text), Enc(bytes));
        EXPECT_EQ(decryptBase64(encryptBase64(c.text), false), c.text);
    }
}

TEST(TextEncodingTest, ByteDecoderChoosesUtf8OnlyForValidMultiByteText)
{
    // The rows expect UTF-8 only when the whole input is valid UTF-8; otherwise every byte goes
    // through Windows-1252, so C3 reads as 'Ã'. Overlong forms, encoded surrogates and code points
    // above U+10FFFF count as invalid, and one bad byte after a valid sequence turns the whole
    // input to the code page. A leading byte order mark is kept as U+FEFF.
    const struct {
        const char* label;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"empty", {}, ""},
        {"ASCII", "abc", "abc"},
        {"valid two-byte sequence", Hex("c3a9"), U("é")},
        {"valid four-byte sequence", Hex("f09f9880"), U("😀")},
        {"lone code page byte", Hex("e9"), U("é")},
        {"truncated sequence", Hex("61c3"), U("aÃ")},
        {"bad continuation", Hex("c328"), U("Ã(")},
        {"overlong two-byte form", Hex("c080"), U("À€")},
        {"overlong three-byte form", Hex("e08080"), U("à€€")},
        {"encoded surrogate", Hex("eda080"), U("í\u00a0€")},
        {"beyond U+10FFFF", Hex("f4908080"), U("ô\u0090€€")},
        {"valid then invalid", Hex("c3a9ff"), U("Ã©ÿ")},
        {"byte order mark kept", Hex("efbbbf61"), QChar(0xFEFF) + QString("a")},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(DecodeTextBytes(c.bytes), c.expected);
        EXPECT_EQ(DecodeTextBytesToUtf8(c.bytes), c.expected.toUtf8());
    }
}

TEST(TextEncodingTest, AlphabetProperties)
{
    // The alphabet is 64 distinct characters: 26 lower-case letters, 26 upper-case letters, 10
    // digits, '_' and '$'. The literal pins their order, and a different order would change every
    // scrambled document.
    ASSERT_EQ(std::strlen(kDocumentAlphabet), 64u);
    EXPECT_STREQ(kDocumentAlphabet, "F2YP7fL9TmwjnoOKJMzbQcvZpqXi5urV$asIERCgy3GtAD01UN_BH6dxle8h4SWk");

    std::set<char> distinct(kDocumentAlphabet, kDocumentAlphabet + 64);
    EXPECT_EQ(distinct.size(), 64u);
    for (char ch = 'a'; ch <= 'z'; ++ch)
        EXPECT_EQ(distinct.count(ch), 1u) << ch;
    for (char ch = 'A'; ch <= 'Z'; ++ch)
        EXPECT_EQ(distinct.count(ch), 1u) << ch;
    for (char ch = '0'; ch <= '9'; ++ch)
        EXPECT_EQ(distinct.count(ch), 1u) << ch;
    EXPECT_EQ(distinct.count('_'), 1u);
    EXPECT_EQ(distinct.count('$'), 1u);

    // "<" is code 60, whose first six-bit digit is 15.
    EXPECT_TRUE(QChar(kDocumentAlphabet[15]).isLetter());
    EXPECT_EQ(encryptBase64("<").at(0), QChar(kDocumentAlphabet[15]));

    // Scrambled text passes the attribute and form transforms unchanged.
    const QString alphabet = QString::fromLatin1(kDocumentAlphabet);
    EXPECT_EQ(EscapeText(alphabet), alphabet);
    EXPECT_EQ(CheckFlashText(alphabet), alphabet);

    // Each value from 0 to 63 maps to a one-character digit that decodes back to it. Values
    // outside that range give an empty string.
    for (int v = 0; v < 64; ++v) {
        const QString digit = EncodeBase64Digit(v);
        ASSERT_EQ(digit.size(), 1);
        EXPECT_EQ(DecodeBase64Digit(digit), v);
    }
    EXPECT_EQ(EncodeBase64Digit(-1), "");
    EXPECT_EQ(EncodeBase64Digit(64), "");
    // Decoding returns -1 for empty text, for characters outside the alphabet such as '!' and the
    // '=' padding of standard base64, and for a code unit whose low byte matches 'F'. That last
    // case means the whole code unit is checked.
    EXPECT_EQ(DecodeBase64Digit(""), -1);
    EXPECT_EQ(DecodeBase64Digit("!"), -1);
    EXPECT_EQ(DecodeBase64Digit("="), -1);
    EXPECT_EQ(DecodeBase64Digit(QString(QChar(0x0100 + 'F'))), -1);
    // Case matters: 'F' and 'f' are different digits.
    EXPECT_NE(DecodeBase64Digit("F"), DecodeBase64Digit("f"));
}

TEST(TextEncodingTest, LongTextsRoundTrip)
{
    // Every seventh character is é, which Windows-1252 holds, so the first text stays one byte per
    // character. Appending Ω forces UTF-8, and each é then takes two bytes.
    QString representable;
    for (int i = 0; i < 45000; ++i)
        representable += QChar(i % 7 == 0 ? 0xE9 : 'a' + i % 26);
    const QString outside = representable + U("Ω");

    for (const QString& text : {representable, outside}) {
        SCOPED_TRACE(text.size());
        const QString encrypted = encryptBase64(text);
        const qsizetype bytes = EncodeTextBytes(text).size();
        // The length comes from the real byte count of each form: four characters per three bytes,
        // plus leftover + 1. For example, 45000 bytes give 60000 characters.
        EXPECT_EQ(encrypted.size(), bytes / 3 * 4 + (bytes % 3 ? bytes % 3 + 1 : 0));
        EXPECT_EQ(decryptBase64(encrypted, false), text);
    }
    EXPECT_EQ(EncodeTextBytes(representable).size(), representable.size());
}

TEST(TextEncodingTest, DocumentBodyWrapsAndUnwraps)
{
    // The texts are empty, ASCII markup with an entity, code page letters, characters that force
    // UTF-8, and a text whose code page bytes would read as UTF-8.
    const QString texts[] = {
        "",
        "<?xml version=\"1.0\"?><doc a=\"1&amp;2\"/>",
        U("<doc name=\"café €\"/>"),
        U("<doc name=\"Καλημέρα 😀\"/>"),
        U("<doc name=\"Ã©\"/>"),
    };
    for (const QString& xml : texts) {
        SCOPED_TRACE(xml.toStdString());
        const QByteArray file = WrapDocumentBody(xml);
        EXPECT_TRUE(file.startsWith("xmlText="));
        EXPECT_TRUE(file.endsWith("eof=true"));
        // The body between the head "xmlText=" and the tail "eof=true" is the scrambled text
        // passed through CheckFlashText; mid(8, size - 16) cuts off both ends.
        EXPECT_EQ(file.mid(8, file.size() - 16), CheckFlashText(encryptBase64(xml)).toLatin1());
        // Unwrapping yields UTF-8 whichever byte form was scrambled, and the file form of
        // decryptBase64 yields the same text as a QString.
        EXPECT_EQ(UnwrapDocumentToUtf8(file), xml.toUtf8());
        EXPECT_EQ(decryptBase64(QString::fromLatin1(file), true), xml);
    }

    // The first and last eight bytes are not examined.
    QByteArray altered = WrapDocumentBody("<a/>");
    // Both ends are overwritten, the tail with '%', which CheckFlashText would have turned into a
    // token, and the body still decodes.
    altered.replace(0, 8, "12345678").replace(altered.size() - 8, 8, "%%%%%%%%");
    EXPECT_EQ(UnwrapDocumentToUtf8(altered), "<a/>");
}

}  // namespace
}  // namespace talvero
