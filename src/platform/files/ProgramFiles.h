#pragma once
#include <QString>

// Where the program's own files are, decided from the directory of its executable (never
// from the current directory): beside it, as the build leaves them and as a copied
// directory keeps them, or in the installed layout (bin/zintara beside
// libexec/zintara/zintara-help and share/zintara/zintar.hlp).
namespace rt {

// True when the program runs from the installed layout: no help viewer beside it, one at
// the installed place.
bool programIsInstalled();

// The help viewer to start: beside the program, else the installed one.
QString helpViewerProgram();

// The user's directory for the program's settings when its own cannot hold them:
// $XDG_CONFIG_HOME/zintara, $HOME/.config/zintara without it (each only when set to an
// absolute path); empty when neither is, for there is then no directory of the user's to
// name (and "/" is none). Not created here.
QString userSettingsDir();

// True when `dir` is a directory in which this process may create files.
bool dirIsWritable(const QString& dir);
// True when `path` names an existing file or directory.
bool pathExists(const QString& path);
// Creates `dir` and its missing parents; true when it exists afterwards.
bool makeDirs(const QString& dir);

} // namespace rt
