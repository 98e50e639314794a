#pragma once
#include "platform/base/HelpCommands.h"

#include <cstdint>

namespace rt {
class Form;
}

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
