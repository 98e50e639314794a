#pragma once

// The help engine's command numbers, as published for it; the program sends them and the
// help viewer reads them. The program uses two of them (HELP_CONTEXT, HELP_CONTENTS); the
// rest are here so that the set is complete.
inline constexpr int HELP_CONTEXT = 1;
inline constexpr int HELP_QUIT = 2;
inline constexpr int HELP_INDEX = 3;
inline constexpr int HELP_CONTENTS = 3;
inline constexpr int HELP_HELPONHELP = 4;
inline constexpr int HELP_SETINDEX = 5;
inline constexpr int HELP_SETCONTENTS = 5;
inline constexpr int HELP_CONTEXTPOPUP = 8;
inline constexpr int HELP_FORCEFILE = 9;
inline constexpr int HELP_KEY = 0x101;
inline constexpr int HELP_COMMAND = 0x102;
inline constexpr int HELP_PARTIALKEY = 0x105;
inline constexpr int HELP_MULTIKEY = 0x201;
inline constexpr int HELP_SETWINPOS = 0x203;
