#pragma once
#include <QString>

// The saved settings: the directory the main window showed last, kept from one run to the
// next in "zintar.ini" (section "App", key "Last Dir"): in the program's own directory when
// one is there or the program is not installed and may write there; otherwise in
// $XDG_CONFIG_HOME/zintara/ (~/.config/zintara/), created at the first save.

inline constexpr const char* CFG_FILE_NAME = "zintar.ini";
inline constexpr const char* CFG_SECTION = "App";
inline constexpr const char* CFG_KEY_LAST_DIR = "Last Dir";

// Initialises the profile module and fixes the settings file's full path from the current
// directory (the program's) or the user's settings directory; later changes of the
// current directory do not move it.
void CFG_Init();
// The buffer the saved directory is read with: any path the system takes (4095 bytes, so
// at most as many characters) fits, with room to tell a longer value, which is cut.
inline constexpr int CFG_PATH_BUFFER = 4097;

// The saved directory, or "" when the file, the section or the key is missing, or when
// the value is longer than any path (a cut value is never used as a directory).
QString CFG_GetLastDir();
// Saves `dir` unchanged (an empty one as an empty value); a failed write is not reported.
void CFG_SaveLastDir(const QString& dir);
