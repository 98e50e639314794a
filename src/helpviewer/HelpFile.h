#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The help viewer's file: topics with an id, an optional context number and a title, whose
// bodies are headings, paragraphs and lists of inline runs. The format is docs/help-format.md.
namespace hv {

// One piece of inline text: plain or bold, and a link when `target` is not empty.
struct Run {
    QString text;
    bool bold = false;
    QString target; // id of the linked topic
    bool operator==(const Run&) const = default;
};
using Inline = QList<Run>;

struct Block {
    enum Kind { Paragraph, Heading, List, Verbatim };
    Kind kind = Paragraph;
    QList<Inline> items; // one for a paragraph or heading, one per list item or verbatim line
    bool operator==(const Block&) const = default;
};

struct Topic {
    QString id;
    std::optional<std::int32_t> context;
    QString title;
    QList<Block> blocks;
    int line = 0; // the line of its #topic or #contents line
};

struct HelpFile {
    QList<Topic> topics;
    qsizetype contentsIndex = 0;

    const Topic& contents() const { return topics[contentsIndex]; }
    const Topic* byId(const QString& id) const;
    const Topic* byContext(std::int32_t context) const;
};

struct ParseResult {
    std::optional<HelpFile> file;
    int errorLine = 0; // 0 when the error is not on one line
    QString error;
    bool ok() const { return file.has_value(); }
};

// A help file larger than this is refused rather than read.
constexpr qint64 MaxFileSize = 1 << 20;

ParseResult parseHelpText(const QByteArray& utf8);

struct LoadResult {
    enum Status { Loaded, Missing, Unreadable, Damaged };
    Status status = Missing;
    QString path;
    QString reason; // why it is unreadable or damaged, for the user
    std::optional<HelpFile> file;
};

LoadResult loadHelpFile(const QString& path);

} // namespace hv
