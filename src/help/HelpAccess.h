#pragma once
#include <cstdint>

namespace rt {
class Form;
}

// The help engine's command numbers, as published for it. The module uses two of them
// (HELP_CONTEXT, HELP_CONTENTS); the rest are here so that the set is complete.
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

// The program's help file: a bare name, found by the help engine beside the program.
inline constexpr const char* HLP_FILE_NAME = "zintar.hlp";

// Help context numbers used by the program.
inline constexpr std::int32_t HLP_CONTEXT_BAD_FILES = 200; // the bad-file window's Help button

// Binds the module to the window on whose behalf help is requested.
void HLP_Init(const rt::Form& form);
// Opens the help file at its contents.
void HLP_Contents();
// Opens the help file at the topic with `context` as its context number.
void HLP_Context(std::int32_t context);
// True once HLP_Init has run; otherwise tells the user and returns false.
bool HLP_Ready();
