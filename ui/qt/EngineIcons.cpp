/*
 * Turns the pictures compiled into the program as raw pixels into QIcons. An icon is looked up by
 * name, and its engine holds a Picture, which picks a rendering, scales it to the size asked for
 * and keeps the resulting pixmap. All icons of one picture share that Picture, so its pixmaps are
 * made once and go away with the last icon. The shared table and the pixmaps have no lock, so
 * icons belong to the GUI thread.
 */
#include "ui/qt/EngineIcons.h"

#include "ui/IconPixels.h"

#include <QApplication>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <array>
#include <map>
#include <memory>
#include <string_view>
#include <tuple>

namespace quillet {

namespace {
const IconPicture* FindPicture(std::string_view name)
{
    // Iterates by reference because the element's address is returned and later serves as the key
    // in SharedPicture; a copy's address would dangle.
    for (const IconPicture& picture : CompiledPictures()) {
        if (picture.name == name)
            return &picture;
    }
    return nullptr;
}

// One compiled-in picture, made into pixmaps once for each size and mode it is asked for. Shared by
// every icon of that picture, so a thousand custom engines make the custom image once.
struct Picture {
    explicit Picture(const IconPicture& source) : source(source) {}

    // The largest size with the picture's own proportions inside `size`: a 16 x 16 picture asked
    // for at 40 x 24 gives 24 x 24. Needs at least one rendering, which PictureIcon checks.
    QSize Fit(const QSize& size) const
    {
        const IconRendering& own = source.renderings.front();
        return QSize(own.width, own.height).scaled(size, Qt::KeepAspectRatio);
    }

    // The smallest rendering at least as large as `size`, else the largest: scaling down keeps
    // the picture sharp.
    const IconRendering& Nearest(const QSize& size) const
    {
        // Relies on the renderings running from small to large. With 16, 32 and 48 pixels, a
        // request for 20 takes the 32, and one for 64 falls through to the 48.
        for (const IconRendering& rendering : source.renderings) {
            if (rendering.width >= size.width() && rendering.height >= size.height())
                return rendering;
        }
        return source.renderings.back();
    }

    QPixmap Render(const QSize& size, QIcon::Mode mode)
    {
        const QSize fitted = Fit(size);
        if (fitted.isEmpty())
            return {};
        // Keyed by the fitted size, so requests for 40 x 24 and 24 x 24 share one entry for a
        // square picture. Only Disabled changes the pixels, so the other modes share an entry too.
        const auto key = std::make_tuple(fitted.width(), fitted.height(), mode == QIcon::Disabled);
        const auto found = pixmaps.find(key);
        if (found != pixmaps.end())
            return found->second;

        const IconRendering& rendering = Nearest(fitted);
        // Wraps the compiled-in pixels without copying them.
        QImage image(reinterpret_cast<const uchar*>(rendering.pixels), rendering.width, rendering.height,
                     rendering.width * 4, QImage::Format_ARGB32_Premultiplied);
        // The proportions were settled by Fit; ignoring them here gives exactly the fitted size,
        // with no second rounding.
        if (image.size() != fitted)
            image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QPixmap pixmap = QPixmap::fromImage(image);
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pixmap, &option);
        }
        pixmaps.emplace(key, pixmap);
        return pixmap;
    }

    // Only a reference, so the picture table must outlive every icon; the generated table is
    // static.
    const IconPicture& source;
    std::map<std::tuple<int, int, bool>, QPixmap> pixmaps;
};

std::shared_ptr<Picture> SharedPicture(const IconPicture& source)
{
    // Weak pointers, so this table keeps no pixmaps alive: once a picture's last icon is gone, the
    // next request builds a new Picture in the same slot.
    static std::map<const IconPicture*, std::weak_ptr<Picture>> pictures;
    std::weak_ptr<Picture>& slot = pictures[&source];
    if (std::shared_ptr<Picture> picture = slot.lock())
        return picture;
    auto picture = std::make_shared<Picture>(source);
    slot = picture;
    return picture;
}

// Keeps its own pixmaps rather than Qt's pixmap icons, which store what they render in
// QPixmapCache, whose every new entry arms a 30-second clean-up timer: a wake-up of the hidden,
// idle bar.
class PictureIconEngine final : public QIconEngine {
public:
    explicit PictureIconEngine(std::shared_ptr<Picture> picture) : picture_(std::move(picture)) {}

    // A copy made by QIcon gets its own engine but the same Picture, and so the pixmaps already
    // made.
    QIconEngine* clone() const override { return new PictureIconEngine(picture_); }
    QString key() const override { return QStringLiteral("quillet-picture"); }
    bool isNull() override { return false; }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return picture_->Fit(size); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (const IconRendering& rendering : picture_->source.renderings)
            sizes.append(QSize(rendering.width, rendering.height));
        return sizes;
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        return picture_->Render(size, mode);
    }

    // `size` is taken as the pixel count to deliver, so the scale is not applied a second time.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal) override
    {
        return picture_->Render(size, mode);
    }

    // Renders in device pixels and centres in logical ones. A square picture in a 24 x 16
    // rectangle at ratio 2 is rendered 32 x 32, shown 16 x 16, and starts 4 to the right of the
    // rectangle's left edge.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const qreal ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pixmap = picture_->Render(rect.size() * ratio, mode);
        // Changes this copy alone: the pixmap detaches, and the stored one keeps ratio 1 for other
        // callers.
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

QIcon PictureIcon(std::string_view name)
{
    const IconPicture* source = FindPicture(name);
    // Fit and Nearest read the first and last rendering unchecked, so a picture without any must
    // stop here as a null icon.
    if (source == nullptr || source->renderings.empty())
        return {};
    // QIcon takes ownership of the engine.
    return QIcon(new PictureIconEngine(SharedPicture(*source)));
}

} // namespace

QIcon EngineIcon(int index)
{
    if (index < 0 || index >= static_cast<int>(EnginePictureNames.size()))
        return {};
    return PictureIcon(EnginePictureNames[static_cast<std::size_t>(index)]);
}

QIcon AppIcon()
{
    return PictureIcon("quillet");
}

QIcon DonateIcon()
{
    return PictureIcon("donate");
}

} // namespace quillet
