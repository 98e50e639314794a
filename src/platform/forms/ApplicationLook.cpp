#include "platform/forms/ApplicationLook.h"

#include <QApplication>
#include <QStyleFactory>

#include <dlfcn.h>
#include <thread>

namespace rt::fonts {

QFont msSansSerif(double pointSize, bool bold)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

void initApplicationLook()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("Nimbus Sans"),
                                QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(fusion);
    QApplication::setFont(msSansSerif(8.25));
}

void readFontConfigurationAhead()
{
    // The fontconfig the toolkit itself loaded, found by name, so that nothing new is linked
    // or loaded. Its initialisation is safe on any thread: whichever of this thread and the
    // toolkit's first font look-up comes second finds the configuration in place (or, should
    // both run at once, one of the two is dropped).
    using Init = int (*)();
    const auto init = reinterpret_cast<Init>(::dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    std::thread([init] { init(); }).detach();
}

} // namespace rt::fonts
