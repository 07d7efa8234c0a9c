#include "ui/EngineIcons.h"

#include <array>

namespace quillet {

namespace {
constexpr std::array<const char*, 10> EngineIconFiles{
    ":/icons/engine-google.svg",     ":/icons/engine-yahoo.svg",      ":/icons/engine-msn.svg",
    ":/icons/engine-altavista.svg",  ":/icons/engine-aol.svg",        ":/icons/engine-mamma.svg",
    ":/icons/engine-custom.svg",     ":/icons/engine-wikipedia.svg",  ":/icons/engine-dictionary.svg",
    ":/icons/engine-desktop.svg",
};
} // namespace

QIcon EngineIcon(int index)
{
    if (index < 0 || index >= static_cast<int>(EngineIconFiles.size()))
        return {};
    return QIcon(QString::fromLatin1(EngineIconFiles[static_cast<std::size_t>(index)]));
}

QIcon AppIcon()
{
    return QIcon(QStringLiteral(":/icons/quillet.svg"));
}

QIcon DonateIcon()
{
    return QIcon(QStringLiteral(":/icons/donate.svg"));
}

} // namespace quillet
