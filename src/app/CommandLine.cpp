/*
 * Turns the program's arguments into one CommandLine value that says what to do; nothing here
 * prints or ends the program. APP_ArgumentsOf makes the strings that APP_ParseCommandLine reads,
 * and the first case that fits decides: a parse error, help, version, misplaced --json, --info,
 * then the place to start. Only that last case looks at the file system, through startAt. Refusals
 * go through failed and texts for standard output through printed.
 */
#include "app/CommandLine.h"

#include "platform/files/Directories.h"
#include "platform/files/FileNames.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

namespace {

CommandLine failed(const QString& message)
{
    CommandLine cl;
    cl.action = CommandLine::Action::Fail;
    // The message goes in by a single arg() call, which does not rescan what it inserts, so a path
    // holding "%1" comes out as typed.
    cl.text = QStringLiteral("zintara: %1\nTry 'zintara --help' for more information.\n").arg(message);
    return cl;
}

CommandLine printed(const QString& text)
{
    CommandLine cl;
    cl.action = CommandLine::Action::Print;
    cl.text = text;
    return cl;
}

// Where the program starts for one path argument: a directory, or an icon file in one. The
// argument is looked at by its bytes; a name in a message is written as the windows show it.
CommandLine startAt(const QString& argument, const QString& currentDir)
{
    // Without this check an empty argument, such as a quoted unset shell variable, would resolve
    // to currentDir and open it.
    if (argument.isEmpty())
        return failed(QStringLiteral("an empty argument is neither a directory nor an icon file"));
    // An absolute argument ignores currentDir. From "/home/a", "../b//x.ico" becomes
    // "/home/b/x.ico".
    const QString path = QDir::cleanPath(QDir(currentDir).absoluteFilePath(argument));
    const QString shown = rt::shownName(path);
    CommandLine cl;
    const rt::PathKind kind = rt::pathKind(path);
    switch (kind) {
    case rt::PathKind::Directory:
        cl.start.dir = path;
        return cl;
    case rt::PathKind::ClosedDirectory:
        return failed(QStringLiteral("%1: the directory cannot be opened").arg(shown));
    case rt::PathKind::Missing:
        return failed(QStringLiteral("%1: no such directory or file").arg(shown));
    case rt::PathKind::NameTooLong:
        return failed(QStringLiteral("%1: file name too long").arg(shown));
    case rt::PathKind::File:
    case rt::PathKind::Other:
        break;
    }
    // Other always ends here, whatever its name. For a file only the name's ending is tested, in
    // any case ("A.ICO" passes); its contents are not read.
    if (kind != rt::PathKind::File || !path.endsWith(QLatin1String(".ico"), Qt::CaseInsensitive))
        return failed(QStringLiteral("%1: not an icon file (.ico)").arg(shown));
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/a/b.ico" has its last slash at 2 and gives "/a". "/b.ico" has it at 0, where left(0) would
    // give "", which StartPlace takes to mean Last Dir.
    cl.start.dir = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    cl.start.icon = path;
    return cl;
}

} // namespace

CommandLine APP_ParseCommandLine(const QStringList& arguments, const QString& currentDir)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows the icon files of a directory in a grid; copies the selected icon's file name."));
    // Our own help option: the parser's would also offer --help-all, for Qt's options, which
    // a command line read before the application object cannot list.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays help on commandline options."));
    parser.addOption(help);
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption info(QStringLiteral("info"),
        QStringLiteral("Prints for each FILE whether it is a good icon, with its frames, or why not; "
                       "ends with status 0 when all are good, 1 otherwise. Opens no window."));
    parser.addOption(info);
    const QCommandLineOption json(QStringLiteral("json"),
        QStringLiteral("With --info: prints one JSON document instead, an array with an object "
                       "per FILE: path, verdict, reason, frames (see the manual page)."));
    parser.addOption(json);
    parser.addPositionalArgument(QStringLiteral("DIR | FILE.ico"),
        QStringLiteral("Start in DIR instead of the directory shown last, or in the directory "
                       "of FILE.ico with that icon selected."),
        QStringLiteral("[DIR | FILE.ico]"));

    // parse() only reports failure, whereas process() would print and exit by itself. It needs
    // every option added first, and an unknown option fails here even beside --help.
    if (!parser.parse(arguments))
        return failed(parser.errorText());
    if (parser.isSet(help)) {
        // The parser names the command after the running file, which it knows only once
        // an application object exists; the command is "zintara" either way.
        const QString text = parser.helpText();
        // The text up to this mark is replaced by the fixed command name; if the mark is not found
        // (-1), the parser's text is kept whole.
        const qsizetype options = text.indexOf(QLatin1String(" [options]"));
        return printed((options < 0 ? text : QLatin1String("Usage: zintara") + text.mid(options))
                       + QStringLiteral("\nUsage: zintara --info [--json] FILE...\n"
                                        "\nIn a build script, to stop on any icon that cannot be shown:\n"
                                        "  zintara --info --json icons/*.ico > icons.json ||\n"
                                        "    { jq -r '.[] | select(.verdict == \"bad\") | .path + \": \" + .reason' icons.json; exit 1; }\n"
                                        "\nReport bugs at https://github.com/zintara/zintara/issues\n"));
    }
    if (parser.isSet(version))
        return printed(QCoreApplication::applicationName() + ' ' + QCoreApplication::applicationVersion() + '\n');
    const QStringList paths = parser.positionalArguments();
    // Refused even with a path given, so "--json icons" does not open a window.
    if (parser.isSet(json) && !parser.isSet(info))
        return failed(QStringLiteral("--json goes with --info"));
    if (parser.isSet(info)) {
        if (paths.isEmpty())
            return failed(QStringLiteral("--info needs at least one icon file"));
        CommandLine cl;
        cl.action = CommandLine::Action::Info;
        // Handed on as typed, neither resolved nor looked at: a missing file is no command-line
        // error but gets its own verdict from APP_IconInfo.
        cl.files = paths;
        cl.json = parser.isSet(json);
        return cl;
    }
    if (paths.size() > 1)
        return failed(QStringLiteral("one directory or icon file at most, not %1 arguments").arg(paths.size()));
    if (paths.isEmpty())
        return {};
    return startAt(paths.first(), currentDir);
}

QStringList APP_ArgumentsOf(int argc, char** argv)
{
    QStringList arguments;
    // argv[0] is kept because the parser takes the first entry as the program's name and skips it.
    for (int i = 0; i < argc; ++i)
        arguments << rt::nameFromBytes(QByteArray(argv[i]));
    return arguments;
}
