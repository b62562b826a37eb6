#include "app/desktop/Icons.h"

// The resources sit in a static library; referencing their initialiser keeps the linker from
// dropping them. Q_INIT_RESOURCE must be used outside any namespace.
static void initIconResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(icons);
        return true;
    }();
    Q_UNUSED(done);
}

namespace velmora {

QIcon toolIcon(const QString &name)
{
    initIconResources();
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(name));
}

QIcon programIcon() { return toolIcon(QStringLiteral("velmora")); }

} // namespace velmora
