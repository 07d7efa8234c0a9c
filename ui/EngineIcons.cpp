#include "ui/EngineIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <array>
#include <map>
#include <memory>
#include <tuple>

namespace quillet {

namespace {
constexpr std::array<const char*, 10> EngineIconFiles{
    ":/icons/engine-google.svg",     ":/icons/engine-yahoo.svg",      ":/icons/engine-msn.svg",
    ":/icons/engine-altavista.svg",  ":/icons/engine-aol.svg",        ":/icons/engine-mamma.svg",
    ":/icons/engine-custom.svg",     ":/icons/engine-wikipedia.svg",  ":/icons/engine-dictionary.svg",
    ":/icons/engine-desktop.svg",
};

// One compiled-in picture, rendered once for each size and mode it is asked for. Shared by every
// icon of that picture, so a thousand custom engines render the custom image once.
struct Picture {
    explicit Picture(QString file) : resource(std::move(file)) {}

    QSize Fit(const QSize& size)
    {
        if (!defaultSize.isValid())
            defaultSize = QSvgRenderer(resource).defaultSize();
        return defaultSize.isEmpty() ? size : defaultSize.scaled(size, Qt::KeepAspectRatio);
    }

    QPixmap Render(const QSize& size, QIcon::Mode mode)
    {
        const QSize fitted = Fit(size);
        if (fitted.isEmpty())
            return {};
        const auto key = std::make_tuple(fitted.width(), fitted.height(), mode == QIcon::Disabled);
        const auto found = pixmaps.find(key);
        if (found != pixmaps.end())
            return found->second;

        QImage image(fitted, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSvgRenderer renderer(resource);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        QPixmap pixmap = QPixmap::fromImage(std::move(image));
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
        }
        pixmaps.emplace(key, pixmap);
        return pixmap;
    }

    QString resource;
    QSize defaultSize;
    std::map<std::tuple<int, int, bool>, QPixmap> pixmaps;
};

std::shared_ptr<Picture> SharedPicture(const QString& resource)
{
    static std::map<QString, std::weak_ptr<Picture>> pictures;
    std::weak_ptr<Picture>& slot = pictures[resource];
    if (std::shared_ptr<Picture> picture = slot.lock())
        return picture;
    auto picture = std::make_shared<Picture>(resource);
    slot = picture;
    return picture;
}

// Renders with QSvgRenderer straight from the resource and keeps its own pixmaps. Qt's SVG icon
// plugin would be loaded at start-up for the first icon, and it (like Qt's pixmap icons) stores
// what it renders in QPixmapCache, whose every new entry arms a 30-second clean-up timer: a wake-up
// of the hidden, idle bar.
class SvgIconEngine final : public QIconEngine {
public:
    explicit SvgIconEngine(std::shared_ptr<Picture> picture) : picture_(std::move(picture)) {}

    QIconEngine* clone() const override { return new SvgIconEngine(picture_); }
    QString key() const override { return QStringLiteral("quillet-svg"); }
    bool isNull() override { return false; }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return picture_->Fit(size); }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return picture_->Render(size, mode);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal) override
    {
        return picture_->Render(size, mode);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pixmap = picture_->Render(rect.size() * ratio, mode);
        pixmap.setDevicePixelRatio(ratio);
        const QSize shown = pixmap.deviceIndependentSize().toSize();
        painter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2,
                                                          (rect.height() - shown.height()) / 2),
                                  shown),
                            pixmap);
    }

private:
    std::shared_ptr<Picture> picture_;
};

QIcon SvgIcon(const char* resource)
{
    return QIcon(new SvgIconEngine(SharedPicture(QString::fromLatin1(resource))));
}

} // namespace

QIcon EngineIcon(int index)
{
    if (index < 0 || index >= static_cast<int>(EngineIconFiles.size()))
        return {};
    return SvgIcon(EngineIconFiles[static_cast<std::size_t>(index)]);
}

QIcon AppIcon()
{
    return SvgIcon(":/icons/quillet.svg");
}

QIcon DonateIcon()
{
    return SvgIcon(":/icons/donate.svg");
}

} // namespace quillet
