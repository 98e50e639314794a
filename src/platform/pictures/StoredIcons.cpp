/*
 * Decodes each embedded icon on its first call and returns that same picture from then on, at the
 * screen ratio of that call.
 */
#include "platform/pictures/StoredIcons.h"

namespace rt::icons {

const Picture& program()
{
    static const Picture p = Picture::fromResource(QStringLiteral(":/icons/program.ico"));
    return p;
}

const Picture& loadError()
{
    static const Picture p = Picture::fromResource(QStringLiteral(":/icons/loaderror.ico"));
    return p;
}

const Picture& hand()
{
    static const Picture p = Picture::fromResource(QStringLiteral(":/icons/hand.ico"));
    return p;
}

} // namespace rt::icons
