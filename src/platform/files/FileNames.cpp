/*
 * Turns the byte names of the file system into QStrings and back without loss, and derives from
 * them the text that is shown. Decoding takes valid UTF-8 sequence by sequence and stores each
 * other byte as one lone low surrogate. Encoding looks for those surrogates and writes their bytes
 * back between runs of ordinary UTF-8. The display functions work on the decoded strings and
 * return new ones, so a shown form must not be used to reach a file. No state is kept between
 * calls.
 */
#include "platform/files/FileNames.h"

#include <algorithm>

namespace rt {
namespace {

constexpr char16_t KeptByteBase = 0xDC00;
constexpr char16_t Replacement = 0xFFFD;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length of the valid UTF-8 sequence at `p` (at most `left` bytes), or 0 when the byte
// there does not start one. Overlong forms, surrogates and code points past U+10FFFF are
// not valid.
int sequenceLength(const unsigned char* p, size_t left)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int n = 0;
    // Only the second byte needs a narrower range: E0 80 would begin an overlong form, ED A0 a
    // surrogate, F0 80 an overlong form and F4 90 a code point past U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF)
        n = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    // The length is tested first, so that a sequence cut off by the end of the name is never read
    // past it.
    if (left < size_t(n) || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 2; i < n; ++i)
        if (!isContinuation(p[i]))
            return 0;
    return n;
}

// A low surrogate after a high one is half of a real character, not a kept byte: U+1F480 is D83D
// DC80, and its second half lies in the kept range.
bool isKeptByte(const QString& s, qsizetype i)
{
    const char16_t c = s[i].unicode();
    return c >= KeptByteBase + 0x80 && c <= KeptByteBase + 0xFF && (i == 0 || !s[i - 1].isHighSurrogate());
}

} // namespace

QString nameFromBytes(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    size_t i = 0;
    while (i < size && p[i] < 0x80)
        ++i;
    if (i == size)
        return QString::fromLatin1(bytes.data(), qsizetype(size));

    QString out;
    out.reserve(qsizetype(size));
    out.append(QLatin1StringView(bytes.data(), qsizetype(i)));
    while (i < size) {
        const int n = sequenceLength(p + i, size - i);
        if (n == 0) {
            // Only one byte is consumed, so decoding starts afresh at the next: E2 82 41 becomes
            // U+DCE2, U+DC82 and "A".
            out.append(QChar(char16_t(KeptByteBase + p[i])));
            ++i;
        } else if (n == 1) {
            out.append(QChar(char16_t(p[i])));
            ++i;
        } else {
            // The mask leaves the lead byte's payload bits, five, four or three for n of 2, 3 or
            // 4. C3 A9 gives 3, then 3 << 6 | 0x29 = U+00E9.
            char32_t cp = p[i] & (0x7F >> n);
            for (int k = 1; k < n; ++k)
                cp = (cp << 6) | (p[i + size_t(k)] & 0x3F);
            if (QChar::requiresSurrogates(cp)) {
                out.append(QChar(QChar::highSurrogate(cp)));
                out.append(QChar(QChar::lowSurrogate(cp)));
            } else {
                out.append(QChar(char16_t(cp)));
            }
            i += size_t(n);
        }
    }
    return out;
}

QByteArray nameToBytes(const QString& name)
{
    qsizetype first = 0;
    while (first < name.size() && !isKeptByte(name, first))
        ++first;
    if (first == name.size())
        return name.toUtf8();

    QByteArray out = QStringView(name).first(first).toUtf8();
    qsizetype runStart = first;
    for (qsizetype i = first; i < name.size(); ++i) {
        if (!isKeptByte(name, i))
            continue;
        // The run since the last kept byte is encoded in one piece, which keeps surrogate pairs
        // together; it is empty between two adjacent kept bytes.
        out += QStringView(name).sliced(runStart, i - runStart).toUtf8();
        out += char(name[i].unicode() - KeptByteBase);
        runStart = i + 1;
    }
    out += QStringView(name).sliced(runStart).toUtf8();
    return out;
}

bool isPlainText(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isKeptByte(text, i))
            return false;
    return true;
}

QString shownText(const QString& text)
{
    if (isPlainText(text))
        return text;
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isKeptByte(text, i))
            out[i] = QChar(Replacement);
    return out;
}

bool isControlCharacter(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)
        || c == 0x2028 || c == 0x2029;
}

bool hasControlCharacters(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return isControlCharacter(c.unicode()); });
}

QString escapedControls(const QString& name)
{
    if (!hasControlCharacters(name))
        return name;
    QString out;
    out.reserve(name.size() + 16);
    for (const QChar c : name) {
        if (isControlCharacter(c.unicode()))
            out += QStringLiteral("\\u") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
        else
            out += c;
    }
    return out;
}

QString shownName(const QString& name)
{
    return shownText(escapedControls(name));
}

} // namespace rt
