/*
 * Turns the command line's strings into a Request, finds the help file's path and reduces command
 * numbers to the three things the viewer does. Arguments that cannot be used leave the Request's
 * defaults standing. Only resolveHelpPath looks at the disk.
 */
#include "helpviewer/HelpRequest.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace hv {

namespace {

// A decimal number, with an optional sign, or hexadecimal after "0x"; nothing else.
std::optional<qint64> number(const QString& text)
{
    // toLongLong skips surrounding spaces, so " 5" has to be refused here.
    if (text.isEmpty() || text.trimmed() != text)
        return std::nullopt;
    bool ok = false;
    qint64 value = 0;
    if (text.startsWith(u"0x") || text.startsWith(u"0X")) {
        const QString digits = text.mid(2);
        // A sign after the prefix, as in "0x-5", would get through toLongLong.
        if (digits.isEmpty() || !digits[0].isLetterOrNumber())
            return std::nullopt;
        value = digits.toLongLong(&ok, 16);
    } else {
        value = text.toLongLong(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

Request parseArguments(const QStringList& arguments)
{
    Request request;
    request.file = arguments.value(0);
    if (auto command = number(arguments.value(1)); command && *command >= 0 && *command <= 0xFFFF)
        request.command = static_cast<int>(*command);
    // The range is checked on the 64-bit value: 0xFFFFFFFF is 4294967295, beyond INT32_MAX, so
    // data stays 0 rather than wrapping to -1.
    if (auto data = number(arguments.value(2)); data && *data >= INT32_MIN && *data <= INT32_MAX)
        request.data = static_cast<std::int32_t>(*data);
    return request;
}

// Set by the build from the install directories: from the viewer's to the help file's.
#ifndef ZINTARA_DATA_DIR_FROM_VIEWER
#define ZINTARA_DATA_DIR_FROM_VIEWER "../../share/zintara"
#endif

QString resolveHelpPath(const QString& file, const QString& ownDir)
{
    // An empty name would otherwise resolve to ownDir itself, which exists.
    if (file.isEmpty())
        return {};
    if (!file.contains(u'/')) {
        const QString beside = QDir(ownDir).absoluteFilePath(file);
        // With the default, /opt/lib/viewer gives /opt/share/zintara.
        const QString dataDir = QDir::cleanPath(QDir(ownDir).absoluteFilePath(QStringLiteral(ZINTARA_DATA_DIR_FROM_VIEWER)));
        const QString installed = QDir(dataDir).filePath(file);
        if (QFileInfo::exists(beside))
            return beside;
        if (QFileInfo::exists(installed) || QFileInfo(dataDir).isDir())
            return installed;
        return beside;
    }
    // Relative names count from the current directory, not from ownDir.
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

Action actionFor(int command)
{
    switch (command) {
    case cmd::Context:
    case cmd::ContextPopup:
        return Action::Context;
    case cmd::Quit:
        return Action::Quit;
    default:
        return Action::Contents;
    }
}

} // namespace hv
