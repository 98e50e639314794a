/*
 * Turns the bytes of a help file into a list of topics, or into one error with its line where
 * there is one. loadHelpFile reads the bytes and hands them to parseHelpText, which checks size
 * and encoding and gives the text to a fresh Parser. The Parser works line by line: source lines
 * gather in pending_, finishItem turns them into runs, and closeBlock moves the finished block to
 * the last topic. Links are checked after the last line, because a topic may link to one further
 * down. The first failure ends the parse, and no partly read file is handed out.
 */
#include "helpviewer/HelpFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

namespace hv {

// The pointer leads into `topics`, so it holds only while that list is neither changed nor
// destroyed. An unknown id gives null.
const Topic* HelpFile::byId(const QString& id) const
{
    for (const Topic& t : topics)
        if (t.id == id)
            return &t;
    return nullptr;
}

const Topic* HelpFile::byContext(std::int32_t context) const
{
    // A topic without a context number never matches, since an empty optional differs from any
    // number; 0 is a number like the others.
    for (const Topic& t : topics)
        if (t.context == context)
            return &t;
    return nullptr;
}

namespace {

struct Failure {
    int line;
    QString message;
};

bool isSpace(QChar c) { return c == u' ' || c == u'\t'; }

bool validId(const QString& id)
{
    if (id.isEmpty() || id.size() > 64)
        return false;
    // isLetterOrNumber also accepts letters of other scripts, so the test against 128 is what
    // keeps ids to ASCII.
    for (QChar c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'_' && c != u'-' && c != u'.')
            return false;
    return true;
}

// A context number: "-" for none, or decimal digits up to the 32-bit maximum.
bool parseContext(const QString& text, std::optional<std::int32_t>& out)
{
    if (text == u"-") {
        out.reset();
        return true;
    }
    // Ten digits is the length of 2147483647 and cannot overflow the 64-bit sum, so the range can
    // be tested after the loop: 9999999999 is summed in full and then refused.
    if (text.isEmpty() || text.size() > 10)
        return false;
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value > 2147483647)
        return false;
    out = static_cast<std::int32_t>(value);
    return true;
}

// Splits off the first whitespace-separated word of `rest`, leaving the remainder trimmed.
QString takeWord(QString& rest)
{
    // `rest` must not begin with a space, or the word comes back empty. From "topic 200 bad Bad
    // files" the word is "topic" and `rest` becomes "200 bad Bad files".
    qsizetype i = 0;
    while (i < rest.size() && !isSpace(rest[i]))
        ++i;
    QString word = rest.left(i);
    rest = rest.mid(i).trimmed();
    return word;
}

// Inline markup of one block's joined text: **bold** and [[id]] or [[id|text]] links.
std::optional<Inline> parseInline(const QString& text, QString& error)
{
    // A run ends wherever the style changes or a link starts: "a **b** c" gives "a " plain, "b"
    // bold and " c" plain. An empty stretch makes no run, so "****" leaves nothing.
    Inline runs;
    bool bold = false;
    QString plain;
    auto flush = [&] {
        if (!plain.isEmpty())
            runs.append({plain, bold, {}});
        plain.clear();
    };
    for (qsizetype i = 0; i < text.size();) {
        if (text.mid(i, 2) == u"**") {
            flush();
            bold = !bold;
            i += 2;
        } else if (text.mid(i, 2) == u"[[") {
            const qsizetype end = text.indexOf(u"]]", i + 2);
            if (end < 0) {
                error = QCoreApplication::translate("HelpFile", "a link \"[[\" is not closed with \"]]\"");
                return std::nullopt;
            }
            // For "[[bad|Bad files]]" at i = 0, `end` is 15, so `inner` is the 13 characters
            // "bad|Bad files", and reading goes on at 17. Asterisks inside a link are not read as
            // markup.
            const QString inner = text.mid(i + 2, end - i - 2);
            const qsizetype bar = inner.indexOf(u'|');
            const QString target = (bar < 0 ? inner : inner.left(bar)).trimmed();
            const QString label = bar < 0 ? QString() : inner.mid(bar + 1).trimmed();
            if (!validId(target)) {
                error = QCoreApplication::translate("HelpFile", "a link names no valid topic id: \"[[%1]]\"").arg(inner);
                return std::nullopt;
            }
            // "[[id|]]" is refused here, while "[[id]]" passes with an empty label.
            if (bar >= 0 && label.isEmpty()) {
                error = QCoreApplication::translate("HelpFile", "a link has an empty text: \"[[%1]]\"").arg(inner);
                return std::nullopt;
            }
            flush();
            runs.append({label, bold, target}); // an empty text is filled in with the title
            i = end + 2;
        } else {
            plain += text[i];
            ++i;
        }
    }
    // Bold cannot run on into the next paragraph or list item, since each is parsed by a call of
    // its own.
    if (bold) {
        error = QCoreApplication::translate("HelpFile", "a bold part \"**\" is not closed");
        return std::nullopt;
    }
    flush();
    return runs;
}

// Good for one text: run() moves file_ out on success, and the indexes and the open block are not
// reset for another.
class Parser {
public:
    std::optional<Failure> run(const QString& text, HelpFile& out);

private:
    std::optional<Failure> line(const QString& raw, int number);
    std::optional<Failure> directive(const QString& raw, int number);
    std::optional<Failure> finishItem();
    std::optional<Failure> closeBlock();

    HelpFile file_;
    // Indexes of the topics read so far, so that a large file is checked in linear time.
    QHash<QString, QString> titleById_;
    QSet<std::int32_t> contexts_;
    // Needed beside contentsIndex, whose default 0 also means the first topic when no #contents
    // line was seen.
    bool contentsMarked_ = false;
    // The block being gathered, and the source lines of its paragraph or current list item.
    enum class Open { None, Paragraph, List, Verbatim } open_ = Open::None;
    Block block_;
    // Verbatim lines do not pass through here; they go straight into block_.
    QStringList pending_;
    // The first source line of the paragraph or item. A markup error is reported there, even if
    // the faulty part stands on a later line.
    int pendingLine_ = 0;
};

std::optional<Failure> Parser::finishItem()
{
    if (pending_.isEmpty())
        return std::nullopt;
    QString error;
    // The source lines are joined before the markup is read, so a bold part or a link may span a
    // line break.
    auto runs = parseInline(pending_.join(u' '), error);
    if (!runs)
        return Failure{pendingLine_, error};
    block_.items.append(*runs);
    pending_.clear();
    return std::nullopt;
}

// Ends whatever is open and may be called when nothing is. A block without items is dropped, so
// several blank lines in a row add nothing.
std::optional<Failure> Parser::closeBlock()
{
    if (auto f = finishItem())
        return f;
    if (!block_.items.isEmpty() && !file_.topics.isEmpty())
        file_.topics.last().blocks.append(block_);
    // This also puts the kind back to Paragraph, so callers set open_ and block_.kind after
    // closing, not before.
    block_ = {};
    open_ = Open::None;
    return std::nullopt;
}

std::optional<Failure> Parser::directive(const QString& raw, int number)
{
    QString rest = raw.mid(1);
    if (rest.isEmpty() || isSpace(rest[0]))
        return std::nullopt; // "#" alone or "# text": a comment
    const QString name = takeWord(rest);
    if (name != u"topic" && name != u"contents")
        return Failure{number, QCoreApplication::translate("HelpFile", "unknown directive \"#%1\" (a comment needs a space after \"#\")").arg(name)};
    // The open block belongs to the topic above, so it must be stored before the new topic becomes
    // the last one.
    if (auto f = closeBlock())
        return f;

    // The order is context, id, title: "#topic 200 bad Bad files" gives 200, "bad" and "Bad
    // files". A missing word comes out empty and is refused by the checks below.
    const QString contextText = takeWord(rest);
    const QString id = takeWord(rest);
    const QString title = rest;
    Topic topic;
    if (!parseContext(contextText, topic.context))
        return Failure{number, QCoreApplication::translate("HelpFile", "\"%1\" is not a context number (0 to 2147483647, or - for none)").arg(contextText)};
    if (!validId(id))
        return Failure{number, QCoreApplication::translate("HelpFile", "\"%1\" is not a topic id (letters, digits, _ - .)").arg(id)};
    if (title.isEmpty())
        return Failure{number, QCoreApplication::translate("HelpFile", "the topic \"%1\" has no title").arg(id)};
    if (titleById_.contains(id))
        return Failure{number, QCoreApplication::translate("HelpFile", "the topic id \"%1\" is used twice").arg(id)};
    if (topic.context && contexts_.contains(*topic.context))
        return Failure{number, QCoreApplication::translate("HelpFile", "the context number %1 is used twice").arg(*topic.context)};
    if (name == u"contents") {
        if (contentsMarked_)
            return Failure{number, QCoreApplication::translate("HelpFile", "a second #contents topic")};
        contentsMarked_ = true;
        // The size before the append below is the index this topic is about to get.
        file_.contentsIndex = file_.topics.size();
    }
    titleById_.insert(id, title);
    if (topic.context)
        contexts_.insert(*topic.context);
    topic.id = id;
    topic.title = title;
    topic.line = number;
    file_.topics.append(topic);
    return std::nullopt;
}

std::optional<Failure> Parser::line(const QString& raw, int number)
{
    // Comes first, so it covers comments and verbatim lines too. run() has already taken off a
    // carriage return at the line's end; one elsewhere is refused.
    for (QChar c : raw)
        if (c.unicode() < 0x20 && c != u'\t')
            return Failure{number, QCoreApplication::translate("HelpFile", "a control character (code %1)").arg(c.unicode())};

    // Comments are invisible: they neither end nor continue a paragraph.
    if (raw.startsWith(u'#'))
        return directive(raw, number);

    const QString trimmed = raw.trimmed();
    if (file_.topics.isEmpty()) {
        if (trimmed.isEmpty())
            return std::nullopt;
        return Failure{number, QCoreApplication::translate("HelpFile", "text before the first #topic line")};
    }
    // A blank line ends a list as well, so items with a blank line between them become separate
    // lists.
    if (trimmed.isEmpty())
        return closeBlock();

    // raw[0] exists, because a blank line has returned above. An indented "- x" inside a list is
    // taken as more text of the current item, so lists do not nest.
    const bool indented = isSpace(raw[0]);
    // An indented line after a list item continues the item.
    if (open_ == Open::List && indented) {
        pending_.append(trimmed);
        return std::nullopt;
    }
    if (raw.startsWith(u"- ")) {
        if (open_ == Open::List) {
            if (auto f = finishItem())
                return f;
        } else {
            if (auto f = closeBlock())
                return f;
            open_ = Open::List;
            block_.kind = Block::List;
        }
        // An item with nothing after the dash still puts one empty string here, so it is kept as
        // an item without runs.
        pending_ = {raw.mid(2).trimmed()};
        pendingLine_ = number;
        return std::nullopt;
    }
    if (raw.startsWith(u"= ")) {
        if (auto f = closeBlock())
            return f;
        // A heading is one line long: it is filled and closed at once, leaving open_ at None for
        // the next line.
        pending_ = {raw.mid(2).trimmed()};
        pendingLine_ = number;
        block_.kind = Block::Heading;
        return closeBlock();
    }

    if (raw == u"|" || raw.startsWith(u"| ")) {
        if (open_ != Open::Verbatim) {
            if (auto f = closeBlock())
                return f;
            open_ = Open::Verbatim;
            block_.kind = Block::Verbatim;
        }
        // Taken as it stands: no markup, spaces kept.
        block_.items.append(Inline{Run{raw.mid(2), false, {}}});
        return std::nullopt;
    }

    // Paragraph text; a leading backslash lets a line start with "#", "- ", "= " or "|".
    const QString text = raw.startsWith(u'\\') ? raw.mid(1).trimmed() : trimmed;
    // Unindented text after a list or verbatim block starts a new paragraph; after paragraph text
    // it continues that paragraph.
    if (open_ == Open::List || open_ == Open::Verbatim) {
        if (auto f = closeBlock())
            return f;
    }
    if (open_ == Open::None) {
        open_ = Open::Paragraph;
        block_.kind = Block::Paragraph;
        pendingLine_ = number;
    }
    // A backslash alone leaves no text. It adds nothing, but unlike a blank line it does not end
    // the paragraph.
    if (!text.isEmpty())
        pending_.append(text);
    return std::nullopt;
}

std::optional<Failure> Parser::run(const QString& text, HelpFile& out)
{
    const QStringList lines = text.split(u'\n');
    int number = 0;
    for (QString raw : lines) {
        ++number;
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        if (auto f = line(raw, number))
            return f;
    }
    // The last block may have no blank line or directive after it to close it.
    if (auto f = closeBlock())
        return f;
    if (file_.topics.isEmpty())
        return Failure{0, QCoreApplication::translate("HelpFile", "the file holds no topic")};

    // Every link must lead somewhere; a link without a text shows the topic's title.
    for (Topic& topic : file_.topics)
        for (Block& block : topic.blocks)
            for (Inline& item : block.items)
                for (Run& run : item) {
                    // Runs keep no line number of their own, so a dead link is reported at the
                    // line where its topic starts.
                    if (run.target.isEmpty())
                        continue;
                    const auto target = titleById_.constFind(run.target);
                    if (target == titleById_.constEnd())
                        return Failure{topic.line, QCoreApplication::translate("HelpFile", "the topic \"%1\" links to \"%2\", which does not exist")
                                                       .arg(topic.id, run.target)};
                    if (run.text.isEmpty())
                        run.text = *target;
                }
    out = std::move(file_);
    return std::nullopt;
}

} // namespace

ParseResult parseHelpText(const QByteArray& utf8)
{
    ParseResult result;
    // loadHelpFile hands over at most 1048577 bytes, one more than the limit of 1048576, and such
    // a file is refused here.
    if (utf8.size() > MaxFileSize) {
        result.error = QCoreApplication::translate("HelpFile", "the file is larger than %1 bytes").arg(MaxFileSize);
        return result;
    }
    // Stateless makes a character cut off at the end of the data an error instead of waiting for
    // more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString, so hasError() means something only after this
    // line.
    QString text = decoder.decode(utf8);
    if (decoder.hasError()) {
        result.error = QCoreApplication::translate("HelpFile", "the file is not UTF-8 text");
        return result;
    }
    // A byte order mark left in place would hide the "#" of the first line and make it count as
    // text before the first topic.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    HelpFile file;
    if (auto failure = Parser().run(text, file)) {
        result.errorLine = failure->line;
        result.error = failure->message;
        return result;
    }
    result.file = std::move(file);
    return result;
}

LoadResult loadHelpFile(const QString& path)
{
    LoadResult result;
    result.path = path;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.status = LoadResult::Missing;
        return result;
    }
    if (info.isDir()) {
        result.status = LoadResult::Unreadable;
        result.reason = QCoreApplication::translate("HelpFile", "it is a directory");
        return result;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        result.status = LoadResult::Unreadable;
        result.reason = f.errorString();
        return result;
    }
    // Read one byte past the limit, so that a larger file is told apart without reading it all.
    const QByteArray bytes = f.read(MaxFileSize + 1);
    // Without this check, the short or empty result of a failed read would be judged as a damaged
    // file.
    if (f.error() != QFileDevice::NoError) {
        result.status = LoadResult::Unreadable;
        result.reason = f.errorString();
        return result;
    }
    const ParseResult parsed = parseHelpText(bytes);
    if (!parsed.ok()) {
        result.status = LoadResult::Damaged;
        result.reason = parsed.errorLine > 0 ? QCoreApplication::translate("HelpFile", "line %1: %2").arg(parsed.errorLine).arg(parsed.error)
                                             : parsed.error;
        return result;
    }
    result.status = LoadResult::Loaded;
    result.file = parsed.file;
    return result;
}

} // namespace hv
