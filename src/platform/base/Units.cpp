/*
 * Maps palette indexes to fixed colours.
 */
#include "platform/base/Units.h"

#include "platform/base/Colors.h"

namespace rt {

QColor QBColor(int index)
{
    static const QColor palette[16] = {
        {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, colors::LightGrey,
        {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
    // Only the low four bits count, so the lookup stays inside the table: 16 wraps to 0 and -1
    // gives 15.
    return palette[index & 15];
}

} // namespace rt
