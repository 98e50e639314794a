/*
 * Keeps one shared set of replaceable services; a reset assigns over it, so references already
 * handed out stay valid.
 */
#include "platform/base/Seams.h"

namespace rt {
namespace {
Seams theSeams;
} // namespace

Seams& seams() { return theSeams; }
void resetSeams() { theSeams = Seams{}; }

} // namespace rt
