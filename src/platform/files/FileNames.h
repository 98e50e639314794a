#pragma once
#include <QByteArray>
#include <QString>
#include <string_view>

// File names as the program holds them. The file system's names are bytes; the program's
// strings are text. A name that is valid UTF-8 is simply its text. Each byte of a name that
// is not part of valid UTF-8 is kept as the lone surrogate U+DC00 + byte (U+DC80..U+DCFF),
// which valid UTF-8 can never produce: the string gives back the name's real bytes, and is
// shown with a replacement character where such a byte is.
namespace rt {

QString nameFromBytes(std::string_view bytes);
inline QString nameFromBytes(const QByteArray& bytes)
{
    return nameFromBytes(std::string_view(bytes.constData(), size_t(bytes.size())));
}

// The bytes that `name` stands for: its UTF-8, with every kept byte put back.
QByteArray nameToBytes(const QString& name);

// Whether `text` holds no kept byte, so that it is the same as text anywhere else.
bool isPlainText(const QString& text);

// `text` for showing: every kept byte becomes U+FFFD.
QString shownText(const QString& text);

// Characters that act rather than show: the C0 controls, DEL, the C1 controls, the
// bidirectional embeddings, overrides and isolates (U+202A..U+202E, U+2066..U+2069) and
// the line and paragraph separators. In a name they could break a line, reorder what is
// shown, or run as a command where the name is pasted.
bool isControlCharacter(char16_t c);
bool hasControlCharacters(const QString& text);

// `name` with every control character written as "\u" and four upper-case hex digits
// ("a\u000Ab.ico" for a name with a line feed); kept bytes stay. Applying it again changes
// nothing. For the terminal, which is given a name's own bytes.
QString escapedControls(const QString& name);

// A name as a person may see it, on one line and in its own order: its control characters
// escaped as escapedControls writes them, every kept byte as U+FFFD. Names without either
// are their own text. For every place a window shows a name: lists, labels, tips, messages.
QString shownName(const QString& name);

} // namespace rt
