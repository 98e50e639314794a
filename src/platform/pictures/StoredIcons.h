#pragma once
#include "platform/pictures/Picture.h"

// The three icons stored with the program.
namespace rt::icons {
const Picture& program();
const Picture& loadError();
const Picture& hand();
} // namespace rt::icons
