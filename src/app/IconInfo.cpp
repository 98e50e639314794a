#include "app/IconInfo.h"

#include "grid/Grid.h"
#include "ico/IconReader.h"
#include "platform/files/FileNames.h"

#include <QDir>

namespace {

QString jsonNumberOrNull(int n) { return n > 0 ? QString::number(n) : QStringLiteral("null"); }

QString jsonStringOrNull(const QString& s) { return s.isEmpty() ? QStringLiteral("null") : APP_JsonString(s); }

QString jsonFrame(const rt::ico::FrameInfo& f)
{
    const QString format = f.png ? QStringLiteral("\"png\"") : f.bitmap ? QStringLiteral("\"bitmap\"") : QStringLiteral("null");
    return QStringLiteral("{\"width\": %1, \"height\": %2, \"depth\": %3, \"format\": %4, \"best\": %5, \"problem\": %6}")
        .arg(f.width)
        .arg(f.height)
        .arg(jsonNumberOrNull(f.depth), format, f.chosen ? QStringLiteral("true") : QStringLiteral("false"),
             jsonStringOrNull(f.problem));
}

QString jsonFile(const QString& file, const rt::ico::Decoded& d)
{
    QString out = QStringLiteral("  {\n    \"path\": %1,\n    \"verdict\": %2,\n    \"reason\": %3,\n    \"frames\": [")
                      .arg(APP_JsonString(file), d ? QStringLiteral("\"good\"") : QStringLiteral("\"bad\""),
                           jsonStringOrNull(d.error));
    for (qsizetype i = 0; i < d.frames.size(); ++i)
        out += (i ? QStringLiteral(",\n      ") : QStringLiteral("\n      ")) + jsonFrame(d.frames[i]);
    out += d.frames.isEmpty() ? QStringLiteral("]\n  }") : QStringLiteral("\n    ]\n  }");
    return out;
}

} // namespace

QString APP_JsonString(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += '"';
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const char16_t u = c.unicode();
        // A surrogate outside a pair is a byte of a name that is not UTF-8 (or nothing that
        // UTF-8 can hold): escaped, so that the document stays UTF-8 and the byte is kept.
        const bool lone = (c.isHighSurrogate() && (i + 1 == text.size() || !text[i + 1].isLowSurrogate()))
                          || (c.isLowSurrogate() && (i == 0 || !text[i - 1].isHighSurrogate()));
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            // Text stays text; what a terminal or a script would take for something else is
            // escaped.
            if (rt::isControlCharacter(u) || lone)
                out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

IconInfo APP_IconInfo(const QStringList& files, const QString& currentDir, bool json)
{
    IconInfo info;
    QStringList objects;
    for (const QString& file : files) {
        // The picture a cell would show at the usual density; the reader names the frames.
        const rt::ico::Decoded d = rt::ico::readIconFile(rt::nameToBytes(QDir(currentDir).absoluteFilePath(file)), 32, 1.0);
        if (!d)
            info.status = 1;
        // A name's control characters are written as escapes: printed as they are, they would
        // drive the terminal or split the line. Its bytes that are not UTF-8 stay as they are.
        if (json)
            objects << jsonFile(file, d);
        else if (d)
            info.text += rt::escapedControls(file) + QStringLiteral(": good: ") + GRID_FramesText(d.frames) + '\n';
        else
            info.text += rt::escapedControls(file) + QStringLiteral(": bad: ") + d.error + '\n';
    }
    if (json)
        info.text = QStringLiteral("[\n") + objects.join(QStringLiteral(",\n")) + QStringLiteral("\n]\n");
    return info;
}
