// Feeds arbitrary bytes as a file name: the string the program holds must give back exactly
// those bytes, be plain text exactly when the bytes are valid UTF-8 (and then equal Qt's
// reading of them), show as many characters as it holds, and be shown by shownName on one
// line without a control character. Patterns must answer without
// fault on any name.
#include "platform/files/DirectoryReader.h"
#include "platform/files/FileNames.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QByteArray raw(bytes.data(), qsizetype(size));
    const QString name = rt::nameFromBytes(bytes);
    check(rt::nameToBytes(name) == raw);
    const bool valid = QString::fromUtf8(raw).toUtf8() == raw;
    check(rt::isPlainText(name) == valid);
    if (valid)
        check(name == QString::fromUtf8(raw));
    const QString shown = rt::shownText(name);
    check(shown.size() == name.size());
    check(rt::isPlainText(shown));
    const QString seen = rt::shownName(name);
    check(rt::isPlainText(seen) && !rt::hasControlCharacters(seen) && rt::shownName(seen) == seen);
    static const rt::NamePattern patterns(QStringLiteral("*.ico;a?[b]*.cur;*.desk"));
    (void)patterns.matches(bytes);
    return 0;
}
